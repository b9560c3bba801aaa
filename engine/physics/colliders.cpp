/*
 * Turns box, sphere, capsule and mesh settings into Bullet shapes at the object's world scale. A
 * setter refuses a bad value, keeps the old one and otherwise reports the change through
 * ShapeChanged. BuildShape checks the stored numbers again and writes any replacement back into
 * the field, so the same bad value is not logged at the next build. Mesh data is checked once, in
 * CollisionMesh::Create, and MeshCollider then lends those arrays to Bullet without copying them.
 */
#include "engine/physics/colliders.h"

#include <climits>
#include <cmath>
#include <type_traits>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_access.h"

namespace ks {

static_assert(std::is_same_v<btScalar, float> && sizeof(Vec3) == 3 * sizeof(float),
              "collision meshes hand their vertex array to Bullet as it is");

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string PathOf(const Component& c) { return c.gameObject() ? c.gameObject()->Path() : std::string("?"); }

// Setters refuse bad values; values written by name (scene files) are checked when the shape
// is built, logged and replaced.
bool RefuseUnless(bool ok, const Component& c, const char* what, const std::string& value) {
  if (!ok) Log::Error(c.GetClass().name, ".", what, " on ", PathOf(c), ": ", value, " refused");
  return ok;
}

std::string Str(const Vec3& v) { return Cat("(", v.x, ", ", v.y, ", ", v.z, ")"); }

Vec3 CheckedCenter(const Component& c, const Vec3& center) {
  if (Finite(center)) return center;
  Log::Error(c.GetClass().name, " on ", PathOf(c), ": center ", Str(center), " is not finite; using (0, 0, 0)");
  return Vec3(0);
}

float CheckedLength(const Component& c, const char* field, float v, float fallback, bool allowZero) {
  // The finite test is needed for infinity, which would pass v > 0. With allowZero a height of 0
  // is kept, while a radius of 0 or -1 becomes the fallback.
  if (std::isfinite(v) && (v > 0 || (allowZero && v == 0))) return v;
  Log::Error(c.GetClass().name, " on ", PathOf(c), ": ", field, " ", v, " is not valid; using ", fallback);
  return fallback;
}

// Degenerate sizes still make a (very thin) shape rather than a broken one.
constexpr float kMinExtent = 0.0005f;

}  // namespace

// ---- box ------------------------------------------------------------------------------------

void BoxCollider::Reflect(ClassBuilder<BoxCollider>& c) {
  c.Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}
KS_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::SetCenter(const Vec3& c) {
  if (!RefuseUnless(Finite(c), *this, "SetCenter", Str(c))) return;
  center_ = c;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& s) {
  if (!RefuseUnless(Finite(s) && s.x >= 0 && s.y >= 0 && s.z >= 0, *this, "SetSize", Str(s))) return;
  size_ = s;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale) {
  center_ = CheckedCenter(*this, center_);
  // One bad axis replaces the whole size: (2, -1, 3) becomes (1, 1, 1), not (2, 1, 3).
  if (!Finite(size_) || size_.x < 0 || size_.y < 0 || size_.z < 0) {
    Log::Error("BoxCollider on ", PathOf(*this), ": size ", Str(size_), " is not valid; using (1, 1, 1)");
    size_ = Vec3(1);
  }
  // Bullet takes half extents, and abs lets a mirrored scale work. Size (2, 0, 4) at scale (1, 1,
  // -1) gives (1, 0.0005, 2), so the flat axis keeps a little thickness.
  Vec3 half = glm::max(0.5f * glm::abs(size_ * scale), Vec3(kMinExtent));
  return std::make_unique<btBoxShape>(ToBt(half));  // Bullet keeps the margin inside these extents
}

// ---- sphere ---------------------------------------------------------------------------------

void SphereCollider::Reflect(ClassBuilder<SphereCollider>& c) {
  c.Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}
KS_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::SetCenter(const Vec3& c) {
  if (!RefuseUnless(Finite(c), *this, "SetCenter", Str(c))) return;
  center_ = c;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  if (!RefuseUnless(std::isfinite(r) && r > 0, *this, "SetRadius", Cat(r))) return;
  radius_ = r;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale) {
  center_ = CheckedCenter(*this, center_);
  radius_ = CheckedLength(*this, "radius", radius_, 0.5f, false);
  Vec3 s = glm::abs(scale);
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) gives
  // 1.5.
  float r = std::max(radius_ * std::max({s.x, s.y, s.z}), kMinExtent);
  return std::make_unique<btSphereShape>(r);
}

// ---- capsule --------------------------------------------------------------------------------

void CapsuleCollider::Reflect(ClassBuilder<CapsuleCollider>& c) {
  c.Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}
KS_DEFINE_COMPONENT(CapsuleCollider)

void CapsuleCollider::SetCenter(const Vec3& c) {
  if (!RefuseUnless(Finite(c), *this, "SetCenter", Str(c))) return;
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
  if (!RefuseUnless(std::isfinite(r) && r > 0, *this, "SetRadius", Cat(r))) return;
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  if (!RefuseUnless(std::isfinite(h) && h >= 0, *this, "SetHeight", Cat(h))) return;
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (!RefuseUnless(axis >= 0 && axis <= 2, *this, "SetDirection", Cat(axis, " (0 x, 1 y, 2 z)"))) return;
  direction_ = axis;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale) {
  center_ = CheckedCenter(*this, center_);
  radius_ = CheckedLength(*this, "radius", radius_, 0.5f, false);
  height_ = CheckedLength(*this, "height", height_, 2.0f, true);
  // This must come before direction_ is used below as an index into the scale.
  if (direction_ < 0 || direction_ > 2) {
    Log::Error("CapsuleCollider on ", PathOf(*this), ": direction ", direction_, " is not 0, 1 or 2; using 1 (y)");
    direction_ = 1;
  }
  Vec3 s = glm::abs(scale);
  const int a = direction_;
  // The two axes across the capsule follow its long axis cyclically: for y (1) they are z (2) and
  // x (0).
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float r = std::max(radius_ * across, kMinExtent);
  // Radius 0.5 and height 2 at scale 1 leave 1 between the cap centres, 2 end to end. At scale (3,
  // 1, 1) the radius grows to 1.5 and 2 - 3 is negative, so the result is clamped to 0 and the
  // capsule becomes a sphere.
  float between = std::max(0.0f, height_ * s[a] - 2 * r);  // Bullet's height leaves out the caps
  // Bullet has a class per axis; the plain btCapsuleShape stands along y.
  if (a == 0) return std::make_unique<btCapsuleShapeX>(r, between);
  if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
  return std::make_unique<btCapsuleShape>(r, between);
}

// ---- triangle mesh --------------------------------------------------------------------------

std::shared_ptr<CollisionMesh> CollisionMesh::Create(std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                                                     std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<CollisionMesh> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // Zero indices also divide evenly by three, so the empty list needs its own test.
  if (indices.empty() || indices.size() % 3 != 0)
    return fail(Cat("collision mesh: ", indices.size(),
                    " indices do not make whole triangles (three per triangle, at least one)"));
  // MeshCollider::BuildShape passes both counts to Bullet as int, so they have to fit.
  if (vertices.size() > std::size_t(INT_MAX) || indices.size() / 3 > std::size_t(INT_MAX))
    return fail(Cat("collision mesh: too large (", vertices.size(), " vertices, ", indices.size(), " indices)"));
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (!Finite(vertices[i])) return fail(Cat("collision mesh: vertex ", i, " is not finite"));
  // The index array later goes to Bullet unchanged, so a bad index would read outside the
  // vertices. Passing this loop also proves there is at least one vertex, which BuildShape relies
  // on when it takes the address of the first.
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return fail(Cat("collision mesh: index ", i, " names vertex ", indices[i], " of ", vertices.size()));
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<CollisionMesh> m(new CollisionMesh());
  m->vertices_ = std::move(vertices);
  m->indices_ = std::move(indices);
  return m;
}

void MeshCollider::Reflect(ClassBuilder<MeshCollider>& c) { c.Field("mesh", &MeshCollider::mesh_); }
KS_DEFINE_COMPONENT(MeshCollider)

MeshCollider::MeshCollider() = default;

// The Bullet shape refers to the tree below; leave the world before it goes.
MeshCollider::~MeshCollider() { LeaveWorldNow(); }

void MeshCollider::SetMesh(std::shared_ptr<CollisionMesh> mesh) {
  // Null is accepted here; BuildShape then logs it and returns no shape.
  mesh_ = std::move(mesh);
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale) {
  if (!mesh_) {
    Log::Error("MeshCollider on ", PathOf(*this), " has no mesh; it takes no part in contacts or rays");
    return nullptr;
  }
  const float least = std::min({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  // The size of the scale counts, not its sign: (-1, 1, 1) passes and (1, 0, 1) is refused. There
  // is no minimum thickness to fall back on as there is for a box.
  if (!(least > 1e-6f)) {
    Log::Error("MeshCollider on ", PathOf(*this), ": scale ", Str(scale), " flattens the mesh; it is left out");
    return nullptr;
  }
  // The tree is built in the mesh's own units, so a new scale reuses it and only another mesh
  // object makes a new one.
  if (builtMesh_ != mesh_) {
    // The tree refers to the triangle array, so it goes first.
    tree_.reset();
    triangles_.reset();
    const CollisionMesh& m = *mesh_;
    // Bullet reads the arrays in place (and never writes them); the shared mesh outlives them.
    triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        int(m.triangleCount()), reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices().data())),
        int(3 * sizeof(uint32_t)), int(m.vertices().size()), const_cast<btScalar*>(&m.vertices()[0].x),
        int(sizeof(Vec3)));
    // The two flags ask for quantized bounds and for the tree to be built right away.
    tree_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true, true);
    // This second reference keeps the arrays alive for the tree even after SetMesh has pointed
    // mesh_ elsewhere.
    builtMesh_ = mesh_;
  }
  // The scaled shape holds a plain pointer to tree_ and does not own it, so the tree has to
  // outlive the shape.
  return std::make_unique<btScaledBvhTriangleMeshShape>(tree_.get(), ToBt(scale));
}

}  // namespace ks

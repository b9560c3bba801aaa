// The collider shapes: box, sphere, capsule and static triangle mesh. Sizes are in the
// object's local space and follow its scale (a sphere takes the largest axis, a capsule the
// largest of the two across its axis). Values read from files are checked when the collider
// joins the world; a bad one is logged with the object and field and replaced by a safe one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/physics/collider.h"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace ks {

class BoxCollider : public Collider {
  KS_COMPONENT(BoxCollider, Collider)

public:
  Vec3 center() const { return center_; }
  Vec3 ShapeCenter() const override { return center_; }
  void SetCenter(const Vec3& c);
  Vec3 size() const { return size_; }
  void SetSize(const Vec3& s);  // each axis finite and >= 0

protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;

private:
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  KS_COMPONENT(SphereCollider, Collider)

public:
  Vec3 center() const { return center_; }
  Vec3 ShapeCenter() const override { return center_; }
  void SetCenter(const Vec3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);  // finite and > 0

protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;

private:
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  KS_COMPONENT(CapsuleCollider, Collider)

public:
  Vec3 center() const { return center_; }
  Vec3 ShapeCenter() const override { return center_; }
  void SetCenter(const Vec3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);  // finite and > 0
  // End to end, caps included; a height below twice the radius makes a sphere.
  float height() const { return height_; }
  void SetHeight(float h);  // finite and >= 0
  // The long axis: 0 x, 1 y, 2 z.
  int direction() const { return direction_; }
  void SetDirection(int axis);

protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;

private:
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangles for a MeshCollider, shared by every collider that uses them. Whoever loads or
// generates a mesh (the renderer's reader, a city generator) makes one and puts it into the
// asset store under a name that scene files refer to.
class CollisionMesh final : public Asset {
public:
  static constexpr const char* kAssetType = "CollisionMesh";
  const char* assetType() const override { return kAssetType; }

  // At least one triangle; indices three per triangle, each naming a vertex; every vertex
  // finite. Null with `error` set otherwise.
  static std::shared_ptr<CollisionMesh> Create(std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                                               std::string* error = nullptr);

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  std::size_t triangleCount() const { return indices_.size() / 3; }

private:
  CollisionMesh() = default;
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
};

// Static triangle-mesh geometry (roads, terrain, building shells). It must not sit under a
// Rigidbody: such a collider is refused with a log line and takes no part in contacts or rays.
// Rays hit both faces of a triangle.
class MeshCollider : public Collider {
  KS_COMPONENT(MeshCollider, Collider)

public:
  MeshCollider();
  ~MeshCollider() override;
  const std::shared_ptr<CollisionMesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<CollisionMesh> mesh);
  Vec3 ShapeCenter() const override { return Vec3(0); }

protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) override;
  bool staticOnly() const override { return true; }

private:
  std::shared_ptr<CollisionMesh> mesh_;
  // The unscaled mesh tree, kept while the mesh stays the same.
  std::shared_ptr<CollisionMesh> builtMesh_;
  std::unique_ptr<btTriangleIndexVertexArray> triangles_;
  std::unique_ptr<btBvhTriangleMeshShape> tree_;
};

}  // namespace ks

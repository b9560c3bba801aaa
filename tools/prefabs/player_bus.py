#!/usr/bin/env python3
"""Writes scenes/prefabs/PlayerBus, ChaseCamera and FarCam.prefab.json: the bus body, lamps,
wings, wheels and colliders laid out in code, the kit tuning copied from the city-bus preset.
Edit here and run it again rather than editing the JSON by hand.

Usage: player_bus.py [REPO]"""
import json, sys, os

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PRESET = json.loads("\n".join(l for l in open(os.path.join(ROOT, "engine/vehicle/presets/CityBus.prefab.json")) if not l.lstrip().startswith("//")))


# The driving cameras leave out layer 8 (the minimap's station icons, drawn high above the
# sites) and layer 9 (the emergency animations' own set, drawn by their own camera).
DRIVING_CAMERA_MASK = ~((1 << 8) | (1 << 9))

def r(v):
    out = []
    for x in v:
        x = round(float(x), 4)
        out.append(int(x) if x == int(x) else x)
    return out


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=True, tag=None, comment=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if not active: o["active"] = False
    if pos is not None and any(abs(p) > 1e-9 for p in pos): o["position"] = r(pos)
    if rot is not None and any(abs(p) > 1e-9 for p in rot): o["rotation"] = r(rot)
    if scale is not None: o["scale"] = r(scale)
    if comps: o["components"] = comps
    if children: o["children"] = children
    if comment: o["//"] = comment
    return o


def mesh(mat, prim="Cube"):
    return {"type": "MeshRenderer", "primitive": prim, "sharedMaterial": mat}


def box(name, mat, pos, size, rot=None, prim="Cube", active=True):
    return obj(name, pos, rot, size, [mesh(mat, prim)], active=active)


def mirror_x(p):
    return [-p[0], p[1], p[2]]


# ---------------------------------------------------------------- the model (BUS_Updated2/BUS)
# Bus frame: origin on the road under the middle of the bus, +z ahead, +x to the right (the kerb
# and door side), y up. Body 12 m long (z -6..6), 2.5 m wide, roof at 3.0 m.
model = []
# The painted shell: Car_Bodyx is the part the bus designs repaint (its first renderer).
model.append(box("Car_Bodyx", "BusBody", [0, 2.05, -0.8], [2.5, 1.9, 10.4]))
model.append(box("SkirtFront", "BusBody", [0, 0.71, 4.825], [2.5, 0.78, 2.35]))
model.append(box("SkirtMiddle", "BusBody", [0, 0.71, 0], [2.5, 0.78, 4.7]))
model.append(box("SkirtRear", "BusBody", [0, 0.71, -4.825], [2.5, 0.78, 2.35]))
model.append(box("Underbody", "BusTrim", [0, 0.26, 0], [1.7, 0.16, 11.7]))
for z, n in ((3, "Front"), (-3, "Rear")):
    model.append(box(f"ArchLiner{n}", "BusTrim", [0, 0.72, z], [1.7, 0.8, 1.32]))
# the driver's cab: open inside, so the cockpit camera sees out through the windscreen
model.append(box("CabRoof", "BusBody", [0, 2.86, 5.2], [2.5, 0.28, 1.6]))
model.append(box("Headliner", "BusInterior", [0, 2.71, 5.2], [2.42, 0.02, 1.56]))
model.append(box("CabFront", "BusBody", [0, 1.2, 5.975], [2.5, 0.2, 0.05]))
model.append(box("CabSideLeft", "BusBody", [-1.23, 1.425, 5.2], [0.04, 0.65, 1.6]))
model.append(box("CabLiningLeft", "BusInterior", [-1.2, 1.425, 5.2], [0.02, 0.65, 1.56]))
model.append(box("CabWindowLeft", "BusWindscreen", [-1.235, 2.235, 5.2], [0.04, 0.97, 1.6]))
model.append(box("CabPillarRight", "BusBody", [1.23, 1.91, 5.9], [0.04, 1.62, 0.2]))
model.append(box("CabSideRight", "BusInterior", [1.2, 1.91, 5.2], [0.02, 1.62, 1.6]))
model.append(box("Windscreen", "BusWindscreen", [0, 2.01, 5.985], [2.4, 1.42, 0.03]))
for sx in (-1, 1):
    model.append(box("WindscreenPillar" + ("Left" if sx < 0 else "Right"), "BusTrim", [sx * 1.225, 2.01, 5.975], [0.06, 1.44, 0.06]))
model.append(box("Bulkhead", "BusInterior", [0, 2.05, 4.42], [2.42, 1.88, 0.04]))
model.append(box("Dashboard", "BusInterior", [0, 1.45, 5.62], [2.36, 0.35, 0.55]))
model.append(box("DriverSeat", "BusSeat", [-0.6, 1.5, 4.78], [0.55, 0.45, 0.5]))
model.append(box("DriverSeatBack", "BusSeat", [-0.6, 1.98, 4.55], [0.55, 0.8, 0.1]))
model.append(box("SteeringWheel", "BusTrim", [-0.6, 1.78, 5.28], [0.46, 0.04, 0.46], rot=[-55, 0, 0], prim="Cylinder"))
# side glazing: one dark band each side, thin black pillars
for sx, side in ((-1, "Left"), (1, "Right")):
    model.append(box(f"Windows{side}", "BusGlass", [sx * 1.262, 2.275, -0.65], [0.03, 1.05, 9.9]))
    for i, z in enumerate((-5.55, -3.9, -2.25, 0.95, 2.6, 4.3) if sx > 0 else (-5.55, -3.9, -2.25, -0.6, 1.05, 2.7, 4.3)):
        model.append(box(f"Pillar{side}{i}", "BusTrim", [sx * 1.27, 2.275, z], [0.03, 1.05, 0.1]))
    model.append(box(f"Stripe{side}", "BusStripe", [sx * 1.258, 1.45, 0], [0.02, 0.2, 12.0]))
    model.append(box(f"Accent{side}", "BusAccent", [sx * 1.258, 1.62, 0], [0.02, 0.05, 12.0]))
    for part, (z0, z1) in (("Front", (3.65, 6.0)), ("Middle", (-2.35, 2.35)), ("Rear", (-6.0, -3.65))):
        model.append(box(f"Rubbing{side}{part}", "BusTrim", [sx * 1.258, 0.42, (z0 + z1) / 2], [0.025, 0.08, z1 - z0]))
# doors on the kerb side (+x): front and middle, glass leaves in a black frame
for name, z, frame in (("FrontDoor", 5.1, 1.4), ("MiddleDoor", 0.0, 1.26)):
    model.append(box(name + "Frame", "BusTrim", [1.27, 1.47, z], [0.03, 2.26, frame]))
    model.append(box(name + "LeafFront", "BusDoor", [1.29, 1.5, z + 0.3], [0.02, 2.1, 0.52]))
    model.append(box(name + "LeafRear", "BusDoor", [1.29, 1.5, z - 0.3], [0.02, 2.1, 0.52]))
# roof
model.append(box("RoofCap", "BusRoof", [0, 3.03, -0.7], [2.3, 0.06, 10.5]))
# front face: destination sign, lamps' lenses, grille, bumper, plate
sign = [box("Board", "BusSignBoard", [0, 0, 0], [2.2, 0.26, 0.03])]
# a route number "21" in seven-segment bars and a destination as bars of "text", laid out as
# the viewer in front of the bus reads them (the bus's +x is on the viewer's left)
def seg_digit(prefix, cx, segs):
    w, h, t = 0.1, 0.19, 0.022
    place = {"a": ([0, h / 2, 0], [w, t, t]), "g": ([0, 0, 0], [w, t, t]), "d": ([0, -h / 2, 0], [w, t, t]),
             "b": ([w / 2, h / 4, 0], [t, h / 2, t]), "c": ([w / 2, -h / 4, 0], [t, h / 2, t]),
             "f": ([-w / 2, h / 4, 0], [t, h / 2, t]), "e": ([-w / 2, -h / 4, 0], [t, h / 2, t])}
    out = []
    for s in segs:
        p, size = place[s]
        out.append(box(f"{prefix}{s}", "BusSignText", [-(cx + p[0]), p[1], 0.02], size))
    return out
sign += seg_digit("Digit0", -0.9, "abged")
sign += seg_digit("Digit1", -0.72, "bc")
for i, (x, l) in enumerate(((-0.38, 0.22), (-0.1, 0.26), (0.22, 0.3), (0.55, 0.26), (0.84, 0.2))):
    sign.append(box(f"Word{i}", "BusSignText", [-x, 0.02, 0.02], [l, 0.1, 0.022]))
model.append(obj("DestinationSign", [0, 2.86, 6.02], children=sign))
for sx in (-1, 1):
    s = "Left" if sx < 0 else "Right"
    model.append(box(f"HeadLampLens{s}", "BusHeadLens", [sx * 0.82, 0.84, 6.02], [0.52, 0.22, 0.04]))
    model.append(box(f"FrontIndicatorLens{s}", "BusIndicatorLens", [sx * 1.15, 0.84, 6.02], [0.16, 0.22, 0.04]))
    model.append(box(f"TailLampLens{s}", "BusTailLens", [sx * 1.0, 1.08, -6.02], [0.34, 0.42, 0.04]))
    model.append(box(f"RearIndicatorLens{s}", "BusIndicatorLens", [sx * 1.0, 1.4, -6.02], [0.34, 0.16, 0.04]))
    model.append(box(f"ReverseLampLens{s}", "BusHeadLens", [sx * 0.62, 0.78, -6.02], [0.2, 0.14, 0.04]))
    model.append(box(f"MirrorArm{s}", "BusTrim", [sx * 1.4, 2.62, 5.9], [0.32, 0.04, 0.04]))
    model.append(box(f"Mirror{s}", "BusTrim", [sx * 1.55, 2.42, 5.92], [0.07, 0.38, 0.2]))
model.append(box("Grille", "BusTrim", [0, 0.97, 6.015], [1.0, 0.1, 0.03]))
model.append(box("StripeFront", "BusStripe", [0, 1.2, 6.002], [2.5, 0.2, 0.01]))
model.append(box("AccentFront", "BusAccent", [0, 1.065, 6.004], [2.5, 0.04, 0.01]))
model.append(box("StripeRear", "BusStripe", [0, 1.45, -6.002], [1.6, 0.2, 0.01]))
model.append(box("AccentRear", "BusAccent", [0, 1.62, -6.002], [2.5, 0.05, 0.01]))
model.append(box("FrontBumper", "BusTrim", [0, 0.5, 6.06], [2.56, 0.36, 0.16]))
model.append(box("FrontPlate", "BusPlate", [0, 0.5, 6.145], [0.52, 0.12, 0.02]))
# rear face
model.append(box("RearWindow", "BusGlass", [0, 2.35, -6.015], [2.1, 0.85, 0.04]))
model.append(box("EngineGrille", "BusTrim", [0, 0.85, -6.015], [1.4, 0.5, 0.03]))
model.append(box("RearBumper", "BusTrim", [0, 0.5, -6.06], [2.56, 0.36, 0.16]))
model.append(box("RearPlate", "BusPlate", [0, 0.5, -6.145], [0.52, 0.12, 0.02]))

# the wings, folded along the roof; each pivots at its root, near the front of the roof
def wing(side):
    sx = 1 if side == "Right" else -1
    folded = 90 * sx
    parts = [box("Hinge", "BusTrim", [0, 0, 0], [0.3, 0.14, 0.3]),
             box("Panel", "BusWing", [sx * 3.0, 0, 0], [6.0, 0.1, 1.1]),
             box("Tip", "BusWingTip", [sx * 6.15, 0, 0], [0.3, 0.12, 1.1]),
             box("Flap", "BusWingTip", [sx * 3.0, 0, -0.5], [4.0, 0.11, 0.12])]
    return obj(f"Wing_{side}", [sx * 0.6, 3.11, 2.6], [0, folded, 0],
               comps=[{"type": "Animator", "controller": f"BusWing{side}"}], children=parts)
model.append(wing("Right"))
model.append(wing("Left"))

# ---------------------------------------------------------------- the kit's wheels, with visuals
preset_root = PRESET["prefab"]
wheel_children = []
for w in preset_root["children"][1]["children"]:
    visual = obj("Visual", children=[
        box("Tyre", "BusTyre", [0, 0, 0], [1.0, 0.32, 1.0], rot=[0, 0, 90], prim="Cylinder"),
        box("Hub", "BusHub", [0, 0, 0], [0.62, 0.34, 0.62], rot=[0, 0, 90], prim="Cylinder"),
        box("SpokeUp", "BusTrim", [0, 0, 0], [0.35, 0.5, 0.07]),
        box("SpokeAcross", "BusTrim", [0, 0, 0], [0.35, 0.07, 0.5])])
    wheel_children.append(obj(w["name"], w["position"], comps=w["components"], children=[visual]))

# ---------------------------------------------------------------- lamps ("Light"), lit states only
def glow(name, mat, pos, size):
    return box(name, mat, pos, size)

def light(name, kind, pos, rot, color, intensity, rng, angle=None):
    c = {"type": "Light", "lightType": kind, "color": color, "intensity": intensity, "range": rng}
    if angle: c["spotAngle"] = angle
    return obj(name, pos, rot, comps=[c])

lamps = [
    obj("ReverseLight", active=False, children=[
        glow("GlowLeft", "BusReverseGlow", [-0.62, 0.78, -6.045], [0.2, 0.14, 0.02]),
        glow("GlowRight", "BusReverseGlow", [0.62, 0.78, -6.045], [0.2, 0.14, 0.02]),
        light("Lamp", "Spot", [0, 0.8, -6.2], [12, 180, 0], [1, 1, 0.96], 1.3, 14, 100)]),
    obj("Brake", active=False, children=[
        glow("GlowLeft", "BusBrakeGlow", [-1.0, 1.08, -6.045], [0.34, 0.42, 0.02]),
        glow("GlowRight", "BusBrakeGlow", [1.0, 1.08, -6.045], [0.34, 0.42, 0.02]),
        glow("GlowHigh", "BusBrakeGlow", [0, 2.9, -6.03], [0.8, 0.07, 0.02]),
        light("Lamp", "Spot", [0, 1.0, -6.15], [35, 180, 0], [1, 0.12, 0.08], 1.6, 6, 110)]),
    obj("Head", active=False, children=[
        glow("GlowLeft", "BusHeadGlow", [-0.82, 0.84, 6.045], [0.5, 0.2, 0.02]),
        glow("GlowRight", "BusHeadGlow", [0.82, 0.84, 6.045], [0.5, 0.2, 0.02]),
        light("Beam", "Spot", [0, 1.0, 6.3], [6, 0, 0], [1, 0.95, 0.84], 3.2, 50, 70),
        # the saloon lights come on with the headlights
        glow("SaloonLeft", "BusSaloonGlow", [-1.28, 2.275, -0.65], [0.004, 0.95, 9.8]),
        glow("SaloonRight", "BusSaloonGlow", [1.28, 2.275, -0.65], [0.004, 0.95, 9.8]),
        glow("SaloonRear", "BusSaloonGlow", [0, 2.35, -6.037], [2.0, 0.75, 0.004])]),
]
for side, sx in (("RightInd", 1), ("LeftInd", -1)):
    lamps.append(obj(side, active=False, children=[
        glow("GlowFront", "BusIndicatorGlow", [sx * 1.15, 0.84, 6.045], [0.16, 0.22, 0.02]),
        glow("GlowRear", "BusIndicatorGlow", [sx * 1.0, 1.4, -6.045], [0.34, 0.16, 0.02]),
        glow("GlowSide", "BusIndicatorGlow", [sx * 1.275, 0.95, 4.2], [0.02, 0.08, 0.22]),
        light("Lamp", "Spot", [sx * 1.3, 0.9, 6.1], [30, sx * 40, 0], [1, 0.58, 0.1], 1.0, 4, 100)]))

# ---------------------------------------------------------------- effects
def smoke(name, pos, rate, life, vel, size0, size1, col, radius):
    return obj(name, pos, active=False, comps=[{
        "type": "ParticleSystem", "emissionRate": rate, "lifetimeMin": life[0], "lifetimeMax": life[1],
        "startVelocity": vel, "velocityJitter": [0.35, 0.3, 0.35], "acceleration": [0, 0.35, 0], "drag": 0.5,
        "emitRadius": radius, "maxParticles": int(rate * life[1] * 1.3) + 4, "seed": 11,
        "sizeOverLife": [{"t": 0, "size": size0}, {"t": 1, "size": size1}],
        "colorOverLife": [{"t": 0, "color": col[:3] + [0]}, {"t": 0.1, "color": col}, {"t": 1, "color": col[:3] + [0]}]}])

def jet(name, x):
    return obj(name, [x, 2.3, -6.1], active=False, children=[
        box("Nozzle", "BusJetNozzle", [0, 0, 0.05], [0.62, 0.5, 0.62], rot=[90, 0, 0], prim="Cylinder"),
        box("Glow", "BusJetGlow", [0, 0, -0.21], [0.44, 0.02, 0.44], rot=[90, 0, 0], prim="Cylinder"),
        obj("Flame", [0, 0, -0.3], comps=[{
            "type": "ParticleSystem", "emissionRate": 70, "lifetimeMin": 0.18,
            "lifetimeMax": 0.32, "startVelocity": [0, 0, -14], "velocityJitter": [0.5, 0.5, 2], "acceleration": [0, 0, 0],
            "drag": 0, "emitRadius": 0.12, "spinMax": 90, "maxParticles": 40, "seed": 5,
            "sizeOverLife": [{"t": 0, "size": 0.55}, {"t": 1, "size": 1.5}],
            "colorOverLife": [{"t": 0, "color": [1, 0.9, 0.6, 0.95]}, {"t": 0.5, "color": [1, 0.5, 0.15, 0.6]},
                              {"t": 1, "color": [0.8, 0.2, 0.05, 0]}]}])])

# ---------------------------------------------------------------- the bus
root_components = []
for c in preset_root["components"]:
    c = dict(c)
    if c["type"] == "VehicleEngineAudio":
        c = {"type": c["type"], "source": {"ref": "/PlayerBus/Audio", "component": "AudioSource"}, **{k: v for k, v in c.items() if k != "type"}}
    if c["type"] == "VehicleDamage":
        c = {"type": c["type"], "body": {"ref": "/PlayerBus/BUS_Updated2/BUS"}, **{k: v for k, v in c.items() if k != "type"}}
    root_components.append(c)
root_components.append({"type": "AudioSource"})
root_components.append({"type": "SoundManager", **{k: k for k in (
    "Cash", "horn", "scream1", "scream2", "EngineStart1", "gear", "ReverseSound", "fuelFill", "Click", "EngineOff",
    "EngineOnOff", "FailSound", "IndicatorSound", "CheckPoint")}})
root_components.append({"type": "Bus_Control",
                        "jet1": {"ref": "/PlayerBus/jet1"}, "jet2": {"ref": "/PlayerBus/jet2"},
                        "Smoke1": {"ref": "/PlayerBus/Smoke1"}, "Smoke2": {"ref": "/PlayerBus/Smoke2"},
                        "Smoke3": {"ref": "/PlayerBus/Smoke3"}})

body = preset_root["children"][0]
children = [
    obj("Collider", body["position"], comps=body["components"]),
    obj("WheelColliders", children=wheel_children),
    obj("Collider3", [0, 1.75, 0], active=False, comps=[{"type": "BoxCollider", "size": [2.5, 2.6, 12]}]),
    obj("Base", [0, 0.7, 0], tag="BusBase", comps=[{"type": "BoxCollider", "size": [2.3, 0.6, 11.6], "isTrigger": True}]),
    obj("ShakeZone", [0, 1.85, 0], comps=[{"type": "BoxCollider", "size": [2.9, 2.5, 12.6], "isTrigger": True},
                                          {"type": "ShakeManager"}]),
    obj("Audio", [0, 1.0, -5.0], comps=[{"type": "AudioSource", "clip": "EngineLoop", "loop": True, "volume": 0}]),
    obj("Light", children=lamps),
    obj("BUS_Updated2", children=[obj("BUS", children=model)]),
    obj("SecondCamera", [-0.55, 2.28, 5.05], [6, 0, 0], active=False,
        comps=[{"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.05, "farClipPlane": 600, "cullingMask": DRIVING_CAMERA_MASK}]),
    smoke("Smoke1", [0.5, 3.0, -5.4], 9, [2.0, 3.0], [0, 1.4, 0], 0.5, 2.6, [0.85, 0.85, 0.85, 0.45], 0.3),
    smoke("Smoke2", [-0.4, 3.0, -5.0], 20, [2.5, 3.5], [0, 1.8, 0], 0.7, 3.6, [0.32, 0.32, 0.33, 0.7], 0.5),
    smoke("Smoke3", [0, 3.0, -4.5], 34, [3.0, 4.5], [0, 2.2, 0], 0.9, 5.0, [0.07, 0.07, 0.07, 0.85], 0.9),
    jet("jet1", -0.72),
    jet("jet2", 0.72),
    box("Shadow", "BusShadow", [0, 0.07, 0], [3.0, 1, 12.7], prim="Plane"),
    # the passenger animations' places, outside the doors on the kerb side (bus frame): the
    # second-to-last child for passengers leaving, the last for passengers boarding
    obj("DropAnchor", [2.0, 0, 0]),
    obj("PickupAnchor", [2.0, 0, 5.1]),
]
bus = {"name": "PlayerBus", "tag": "Player", "components": root_components, "children": children}

# ---------------------------------------------------------------- writing
def fmt(v, ind=0):
    sp = "  " * ind
    if isinstance(v, dict):
        if "name" in v and ("children" in v or len(json.dumps(v)) > 220):
            lines = []
            keys = [k for k in v if k not in ("children", "//")]
            head = ", ".join(f'"{k}": {fmt(v[k], ind + 1)}' for k in keys if k != "components")
            out = sp + "{ " + head
            if "components" in v:
                comps = v["components"]
                out += ",\n" + sp + '  "components": [\n' + ",\n".join(sp + "    " + fmt(c, ind + 2) for c in comps) + " ]"
            if "children" in v:
                out += ",\n" + sp + '  "children": [\n' + ",\n".join(fmt(c, ind + 2) for c in v["children"]) + " ]"
            return out + " }"
        if "name" in v:
            return sp + json.dumps(v)
        return json.dumps(v)
    return json.dumps(v)

def write(path, header, root):
    text = header + '{ "prefab":\n' + fmt(root, 1) + " }\n"
    open(path, "w").write(text)
    json.loads("\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//")))

os.makedirs(os.path.join(ROOT, "scenes/prefabs"), exist_ok=True)
write(os.path.join(ROOT, "scenes/prefabs/PlayerBus.prefab.json"),
      "// The player's bus: the vehicle kit's city bus (the physical set-up and tuning of\n"
      "// engine/vehicle/presets/CityBus.prefab.json, kept equal by tests/game/scene_bus), the game's\n"
      "// components, and its model in the bus's own frame: origin on the road under the middle of the\n"
      "// bus, +z ahead, +x the kerb (door) side. The game finds its parts by name (\"Audio\", \"Light/*\",\n"
      "// \"Collider\", \"BUS_Updated2/BUS/Wing_*\", \"WheelColliders\", \"Collider3\", \"SecondCamera\",\n"
      "// \"Car_Bodyx\") and by place: the last two children are the passenger animations' anchors.\n"
      "// A wheel object's first child is the wheel the kit spins and steers.\n", bus)

def rig(name, cam, follow, camera, active):
    return {"name": name, "components": [dict({"type": "CameraRigFollow"}, **follow)],
            "children": [dict(cam, **({} if active else {"active": False}), components=camera)]}

chase = rig("ChaseCamera", {"name": "MainCamera", "tag": "MainCamera"},
            {"distance": 13, "height": 4.8, "targetOffset": [0, 1.6, 4], "positionDamping": 6, "rotationDamping": 4},
            [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 600, "cullingMask": DRIVING_CAMERA_MASK},
             {"type": "CameraShake", "enabled": False, "shakeAmount": 3.2}], True)
write(os.path.join(ROOT, "scenes/prefabs/ChaseCamera.prefab.json"),
      "// The chase view (view 0): a rig that follows the object tagged \"Player\" from behind and above.\n"
      "// Its first child is the camera the HUD switches; it is the main camera, and its shake (off\n"
      "// until a bump) jolts it by 0.3 m and 3.2 degrees about its place on the rig.\n", chase)
far = rig("FarCam", {"name": "FarCamera"},
          {"distance": 30, "height": 16, "targetOffset": [0, 0.5, 6], "positionDamping": 3, "rotationDamping": 2},
          [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.5, "farClipPlane": 800, "cullingMask": DRIVING_CAMERA_MASK}], False)
write(os.path.join(ROOT, "scenes/prefabs/FarCam.prefab.json"),
      "// The far view (view 2): a rig high above and well behind the object tagged \"Player\". Its first\n"
      "// child is the camera the HUD switches on and off (off at first: the chase view opens the level).\n", far)
print("ok")

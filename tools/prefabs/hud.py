#!/usr/bin/env python3
"""Writes scenes/prefabs/Canvas.prefab.json: the in-level driving HUD.

Layout units are canvas units of a 1280-wide canvas (matchWidthOrHeight 0: the canvas is
1280 wide on every screen and as tall as the aspect makes it: 591 on a 19.5:9 phone, 960 on a
4:3 tablet), y up, origin at the anchor.
"""
import json
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes", "prefabs", "Canvas.prefab.json")
ROOT = "/Canvas"


def rect(anchor, pivot, pos, size, anchor_max=None):
    r = {"type": "UIRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    return r


def stretch(inset=(0, 0)):
    return {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [-2 * inset[0], -2 * inset[1]]}


def image(sprite, **kw):
    d = {"type": "Image", "sprite": sprite}
    d.update(kw)
    return d


def bind(op, component="CanvasControlls", target=ROOT):
    return {"target": {"ref": target}, "component": component, "operation": op}


def obj(name, components, children=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def press_release(down, up):
    # The Button only gives the pressed tint; the trigger carries press and release.
    return [{"type": "EventTrigger", "onPointerDown": [bind(down)], "onPointerUp": [bind(up)]}, {"type": "Button"}]


def round_button(name, anchor, pivot, pos, size, sprite, op=None, active=True):
    comps = [rect(anchor, pivot, pos, (size, size)), image(sprite, preserveAspect=True)]
    if op:
        comps.append({"type": "Button", "onClick": [bind(op)]})
    else:
        comps.append({"type": "Button"})
    return obj(name, comps, active=active)


def marker(name, anchor, pivot, pos, size):
    """An invisible placement: the camera button's two places, the tutorial hand's anchors."""
    return obj(name, [rect(anchor, pivot, pos, size)])


def toggle(name, anchor, pivot, pos, size, off_sprite, lit_sprite=None):
    comps = [rect(anchor, pivot, pos, (size, size)), image(off_sprite, preserveAspect=True),
             {"type": "Toggle", "isOn": False, "onValueChanged": [bind("SwapToggleSprite")]}]
    children = None
    if lit_sprite:
        # The dashboard's icon: its first child is the lit state, which the bus blinks.
        children = [obj("Lit", [stretch(), image(lit_sprite, preserveAspect=True, raycastTarget=False)], active=False)]
    return obj(name, comps, children)


def bar(name, anchor, pivot, pos, size, colour, fill_name):
    """A gauge bar: the back, with the fill as its first child."""
    return obj(name, [rect(anchor, pivot, pos, size), image("gauge_bar_long_back", raycastTarget=False)], [
        obj(fill_name, [stretch(), image("gauge_bar_long_fill", imageType="Filled", fillMethod="Horizontal",
                                         fillOrigin=0, color=colour, raycastTarget=False)])])


def icon(name, anchor, pivot, pos, size, sprite, **kw):
    return obj(name, [rect(anchor, pivot, pos, (size, size)), image(sprite, preserveAspect=True, raycastTarget=False, **kw)])


FUEL = [1.0, 0.70, 0.0, 1]
MOOD = [0.25, 0.84, 0.38, 1]
HEALTH = [0.36, 0.78, 1.0, 1]
SPEED = [0.30, 0.85, 1.0, 1]

# ---- top row: minimap corner (top left, kept free), map hint, gauges, SOS, pause --------------
MINIMAP_MAX = 0.22 * 960  # the corner map's side on the tallest (4:3) canvas
MAP_HINT_X = 16 + MINIMAP_MAX + 16

cracks = [obj("Glass%d" % i, [stretch(), image("glass_crack_%d" % i, raycastTarget=False)], active=False)
          for i in (1, 2, 3, 4)]

mirror = obj("RearViewMirror", [rect((0.5, 1), (0.5, 1), (0, -124), (280, 84)),
                                image("rear_mirror", preserveAspect=True, raycastTarget=False)], active=False)

info = obj("InfoPanelParent", [rect((0.5, 1), (0.5, 1), (120, -16), (560, 96)),
                               image("panel", imageType="Sliced", color=[0.05, 0.07, 0.1, 0.55], raycastTarget=False)], [
    icon("FuelIcon", (0, 0.5), (0, 0.5), (16, 0), 38, "icon_fuel"),
    bar("Fuel", (0, 0.5), (0, 0.5), (60, 0), (140, 24), FUEL, "FuelBar"),
    icon("Smiley", (0, 0.5), (0, 0.5), (222, 0), 50, "face_happy"),
    bar("Satisfaction", (0, 0.5), (0, 0.5), (280, 0), (140, 24), MOOD, "HealthBar"),
    obj("SpeedDial", [rect((0, 0.5), (0, 0.5), (452, 0), (92, 92)),
                      image("gauge_dial", preserveAspect=True, raycastTarget=False)], [
        obj("SpeedBar", [stretch(), image("gauge_dial_fill", imageType="Filled", fillMethod="Radial360", fillOrigin=0,
                                          fillClockwise=True, preserveAspect=True, color=SPEED, raycastTarget=False)]),
        obj("Speed", [rect((0.5, 0.5), (0.5, 0.5), (0, 2), (80, 40)),
                      {"type": "Text", "text": "0", "fontSize": 30, "alignment": "MiddleCenter", "wrap": False,
                       "raycastTarget": False, "effect": "Shadow"}]),
    ]),
])

# ---- the cockpit dashboard (cockpit view only), bottom centre between wheel and gears -------
dash = obj("DashBoard", [rect((0, 0), (0, 0), (304, 16), (518, 180)),
                         image("dashboard", raycastTarget=False)], [
    toggle("LeftIndicator2", (0, 0), (0, 0), (18, 76), 96, "indicator_left_off", "indicator_left_on"),
    toggle("RightIndicator2", (1, 0), (1, 0), (-18, 76), 96, "indicator_right_off", "indicator_right_on"),
    toggle("DblIndicator2", (0.5, 0), (0.5, 0), (0, 8), 96, "hazard_off", "hazard_on"),
    obj("HeadLight2", [rect((0, 0), (0, 0), (124, 104), (48, 48)),
                       image("headlight_off", preserveAspect=True, raycastTarget=False, color=[1, 1, 1, 0.8])], [
        obj("Lit", [stretch(), image("headlight_on", preserveAspect=True, raycastTarget=False)], active=False)]),
    obj("SpeedText2", [rect((0.5, 0), (0.5, 0), (0, 108), (140, 64)),
                       {"type": "Text", "text": "0", "fontSize": 56, "alignment": "MiddleCenter", "wrap": False,
                        "raycastTarget": False, "effect": "Shadow"}]),
    icon("Fuel2Icon", (0, 0), (0, 0), (18, 22), 34, "icon_fuel"),
    bar("Fuel2", (0, 0), (0, 0), (58, 27), (140, 24), FUEL, "Fill"),
    bar("Health2", (1, 0), (1, 0), (-58, 27), (140, 24), HEALTH, "Fill"),
    icon("Health2Icon", (1, 0), (1, 0), (-18, 22), 34, "icon_health"),
], active=False)

map_hint = obj("Map Instruction", [rect((0, 1), (0, 1), (MAP_HINT_X, -16), (224, 126)),
                                    {"type": "Animator"}, {"type": "SelfDestruct", "isCash": False}], [
    obj("Picture", [stretch(), image("map_hint_busstop", preserveAspect=True, raycastTarget=False)])], active=False)

# ---- bottom left: wheel or turn buttons, indicators above -------------------------------------
wheel = obj("Steering", [rect((0, 0), (0.5, 0.5), (150, 150), (260, 260)), image("steering_wheel", preserveAspect=True),
                         {"type": "EventTrigger",
                          "onPointerDown": [bind("PressEvent", "Steering")],
                          "onDrag": [bind("DragEvent", "Steering")],
                          "onPointerUp": [bind("ReleaseEvent", "Steering")]}])

turns = obj("BtnControls", [rect((0, 0), (0, 0), (20, 30), (280, 130))], [
    obj("TurnLeft", [rect((0, 0), (0, 0), (4, 0), (130, 130)), image("turn_left", preserveAspect=True)] +
        press_release("TurnLeft_Pressed", "TurnLeft_Released")),
    obj("TurnRight", [rect((1, 0), (1, 0), (-4, 0), (130, 130)), image("turn_right", preserveAspect=True)] +
        press_release("TurnRight_Pressed", "TurnRight_Released")),
], active=False)

steer_anchor = marker("Steer", (0, 0), (0.5, 0.5), (150, 150), (140, 140))

indicators = obj("Indicators", [rect((0, 0), (0, 0), (20, 296), (312, 96))], [
    toggle("LeftIndicator", (0, 0.5), (0, 0.5), (0, 0), 96, "indicator_left_off"),
    toggle("DblIndicator", (0.5, 0.5), (0.5, 0.5), (0, 0), 96, "hazard_off"),
    toggle("RightIndicator", (1, 0.5), (1, 0.5), (0, 0), 96, "indicator_right_off"),
])

# ---- bottom right: gears, brake, accelerator; engine, headlight, camera above -----------------
gears = obj("Gears", [rect((1, 0), (1, 0), (-348, 20), (96, 288)),
                      {"type": "Slider", "direction": "BottomToTop", "minValue": 0, "maxValue": 1, "wholeNumbers": True,
                       "value": 0, "handleRect": {"ref": ROOT + "/Gears/HandleArea/Handle"},
                       "targetGraphic": {"ref": ROOT + "/Gears/HandleArea/Handle", "component": "Image"},
                       "onValueChanged": [bind("SliderValChange")]}], [
    obj("Background", [stretch(), image("gear_track_drive")]),
    obj("HandleArea", [{"type": "UIRect", "anchorMin": [0, 0.25], "anchorMax": [1, 0.75], "anchoredPosition": [0, 0],
                        "sizeDelta": [0, 0]}], [
        obj("Handle", [rect((0.5, 0), (0.5, 0.5), (0, 0), (84, 54)), image("gear_handle", preserveAspect=True)])]),
    # Where the tutorial's hand points for reverse and for drive.
    marker("Reverse", (0.5, 0.89), (0.5, 0.5), (0, 0), (60, 60)),
    marker("Drive", (0.5, 0.11), (0.5, 0.5), (0, 0), (60, 60)),
])

brake = obj("Break", [rect((1, 0), (1, 0), (-164, 20), (170, 142)), image("pedal_brake", preserveAspect=True)] +
            press_release("reverse_pressed", "reverse_released"))
accel = obj("Acclerator", [rect((1, 0), (1, 0), (-20, 20), (130, 216)), image("pedal_accelerator", preserveAspect=True)] +
            press_release("race_pressed", "race_released"))

start = round_button("Start", (1, 0), (1, 0), (-240, 256), 96, "engine_off", "StartStopEngine")
head = round_button("HeadLight", (1, 0), (1, 0), (-130, 256), 96, "headlight_off", "HeadLight")
cam = round_button("CarSwitch", (1, 0), (1, 0), (-20, 256), 96, "camera_switch", "ToggleCamera")
# The camera button's pivot goes onto its place's pivot: both places share its pivot.
down_pos = marker("DownPos", (1, 0), (1, 0), (-20, 256), (96, 96))
up_pos = marker("UpPos", (1, 1), (1, 0), (-20, -220), (96, 96))

sos = round_button("S", (1, 1), (1, 1), (-128, -16), 96, "sos", "S")
pause = round_button("Pause", (1, 1), (1, 1), (-20, -16), 96, "pause", "Pause")

# ---- plane mode: shown by the transformation, not in this issue -------------------------------
transform = round_button("Transform", (1, 0), (1, 0), (-348, 324), 96, "transform_off", active=False)
# In the air the brake input climbs and the accelerator input dives.
fly_up = obj("FlyUp", [rect((1, 0), (1, 0), (-20, 140), (110, 110)), image("fly_up", preserveAspect=True)] +
             press_release("reverse_pressed", "reverse_released"), active=False)
fly_down = obj("FlyDown", [rect((1, 0), (1, 0), (-20, 20), (110, 110)), image("fly_down", preserveAspect=True)] +
               press_release("race_pressed", "race_released"), active=False)


def R(path, component=None):
    r = {"ref": ROOT + "/" + path}
    if component:
        r["component"] = component
    return r


controls = {
    "type": "CanvasControlls",
    "MapInstructionImages": ["map_hint_destination", "map_hint_fuel", "map_hint_workshop", "map_hint_busstop"],
    "GearSprites": [None, "gear_track_reverse", None, "gear_track_drive", "face_happy", "face_half", "face_unhappy"],
    "RegularButtonsToHide": [R("Indicators")],
    "EngineSwitch": R("Start", "Image"),
    "SmiliesImage": R("InfoPanelParent/Smiley", "Image"),
    "EngineOff": "engine_off", "EngineOn": "engine_on",
    "HeadLightOffSprite": "headlight_off", "HeadLightOnSprite": "headlight_on",
    "TransformOffSprite": "transform_off", "TransformOnSprite": "transform_on",
    "RightIndicatorOn": "indicator_right_on", "RightIndicatorOff": "indicator_right_off",
    "LeftIndicatorOn": "indicator_left_on", "LeftIndicatorOff": "indicator_left_off",
    "DblIndicatorOn": "hazard_on", "DblIndicatorOff": "hazard_off",
    "Race": R("Acclerator"), "Brake": R("Break"),
    "FlyUp": R("FlyUp"), "FlyDown": R("FlyDown"),
    "LeftIndButton": R("Indicators/LeftIndicator", "Toggle"),
    "RightIndButton": R("Indicators/RightIndicator", "Toggle"),
    "DblIndButton": R("Indicators/DblIndicator", "Toggle"),
    "LeftIndButton2": R("DashBoard/LeftIndicator2", "Toggle"),
    "RightIndButton2": R("DashBoard/RightIndicator2", "Toggle"),
    "DblIndButton2": R("DashBoard/DblIndicator2", "Toggle"),
    "rearViewMirror": R("RearViewMirror"),
}

root = obj("Canvas", [
    {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0},
    controls,
    {"type": "Steering", "UI_Element": R("Steering", "Image")},
    {"type": "AudioSource"},
    {"type": "SoundManager", "gear": "gear", "EngineStart1": "EngineStart1", "EngineOff": "EngineOff",
     "EngineOnOff": "EngineOnOff", "IndicatorSound": "IndicatorSound", "Click": "Click"},
], cracks + [mirror, info, dash, map_hint, wheel, turns, steer_anchor, indicators, gears, brake, accel, start, head,
             cam, down_pos, up_pos, sos, pause, transform, fly_up, fly_down], tag="Canvas")

HEADER = """// The in-level driving HUD (named and tagged "Canvas"): CanvasControlls, the steering wheel
// component and the HUD's sound player on the root; every control bound to its handler.
// Layout: the canvas is 1280 units wide on every screen (matchWidthOrHeight 0) and as tall as
// the aspect makes it (591 on a 19.5:9 phone, 960 on a 4:3 tablet). Controls hang from the
// screen edges: wheel or turn buttons bottom left with the indicators above, gears, brake and
// accelerator bottom right with engine, headlight and camera above, gauges, SOS and pause
// along the top. The top-left corner (22% of the height, plus margin) is kept free for the
// corner map; the map hint opens beside it.
// Set from the level scene: CanvasControlls.pauseCanvas (the pause screen).
"""


def dump(v, indent):
    pad = " " * indent
    one = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    if len(one) + indent <= 150 or not isinstance(v, (dict, list)):
        return one
    if isinstance(v, list):
        return "[\n" + ",\n".join(pad + "  " + dump(x, indent + 2) for x in v) + "\n" + pad + "]"
    items = []
    for k, x in v.items():
        items.append(pad + "  " + json.dumps(k) + ": " + dump(x, indent + 2))
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


with open(OUT, "w") as f:
    f.write(HEADER)
    f.write('{ "prefab": ' + dump(root, 0) + " }\n")
print("wrote", OUT)

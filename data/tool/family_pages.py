#!/usr/bin/env python3
"""Writes the device page and the monitor page of every product of the product table (the model
families' types) into #GUI, in the layout the program writes pages back in, so that a page read
and written again stays byte for byte the same.

    data/tool/family_pages.py data

A device page holds what an installer of the family expects: a head with the device's name,
address, online lamp, preset choice and mains and temperature readings; a strip per input and
output channel with its level meter, limit and clip lamps, a vertical fader with its value, mute
and polarity; and one tab per output (and per input that has an equaliser) with the delay, the
parametric equaliser, the crossover and the limiter with their diagrams, and the input's delay
in metres. Further tabs show the outputs' FIR filters (response, spectrum and coefficients), a
monitor of each output's level history and temperature (on the amplifiers also its voltage,
current and power), and the device's setup: its preset and speaker lists, the routing of its
first two inputs, and its front panel with the product picture and the display's logo. The beam
arrays show their column's two beams with the coverage map instead of the per-output
processing; the matrix mixers their inputs, outputs and buses, and their input compressors.
The monitor page is a 160 x 160 tile of the meter bridge: the device's name, the levels of its
outputs with their lamps, and the first output's level on a dial.

A product whose manufacturer's page (ManDevGUI) is not its device page gets that page made
too, once for all products naming it: the device page with a service tab of the device's
words in hexadecimal. The group page (Group1CH) is the page of a channel group.

Every control is bound to an object of its type's description (data/tool/model_objects.py):
ranges, defaults and units come from there.
"""

import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model_objects as mo  # noqa: E402

CRLF = "\r\n"

# Where the live-data decoding puts a family's channels: inputs and outputs of the level block
# (48, 100), the outputs with limit and clip lamps, and the channel temperatures.
LIVE = {
    "Kelo12": dict(ins=1, outs=2, lamps=2, temps=2),
    "Kelo44": dict(ins=4, outs=4, lamps=4, temps=4),
    "Kelo24": dict(ins=2, outs=4, lamps=4, temps=4),
    "Kelo2S": dict(ins=2, outs=4, lamps=4, temps=4),
    "KELO3": dict(ins=4, outs=4, lamps=4, temps=4),
    "KELO88": dict(ins=8, outs=8, lamps=8, temps=8),
    "Z6": dict(ins=4, outs=8, lamps=8, temps=8),
    "KELO3JUV": dict(ins=2, outs=8, lamps=8, temps=4),
    "Morra": dict(ins=2, outs=16, lamps=8, temps=4),
    "VORQ": dict(ins=2, outs=18, lamps=8, temps=4),
}

# Products that run the description of another product's type, with the words their pages use
# for them (the others take their type's).
OWN_COMMENTS = {"NV-P24S": "2-in 4-out system processor"}

CAPTION = {text: k + 1 for k, text in enumerate(mo.CAPTIONS)}
LED_OFF = "0x404040"
LED_GREEN = "0x00C000"


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            .replace("'", "&apos;"))


class Control:
    """One control element: kind, bound object, name, placement and attributes (in order)."""

    def __init__(self, kind, id_, sid, name, h, v, params=(), key=0):
        self.kind, self.id, self.sid, self.name = kind, id_, sid, name
        self.h, self.v = h, v
        self.params = list(params)
        self.key = key
        self.children = []

    def add(self, child):
        self.children.append(child)
        return child

    def xml(self, depth):
        tab = "\t" * depth
        lines = [f'{tab}<control name="{escape(self.name)}" id="{self.id}" sid="{self.sid}" type="{self.kind}">']
        for tag, (a, b) in (self.h, self.v):
            second = "b" if tag in ("hfill", "vfill") else "size"
            lines.append(f'{tab}\t<{tag} a="{a}" {second}="{b}"/>')
        params = "".join(f"<{k}/>" if v == "" else f"<{k}>{escape(str(v))}</{k}>" for k, v in self.params)
        if self.key:
            params += f"<key>{self.key}</key>"
        if params:
            lines += [f"{tab}\t<param>", f"{tab}\t\t{params}", f"{tab}\t</param>"]
        for child in self.children:
            lines.append(child.xml(depth + 1))
        lines.append(f"{tab}</control>")
        return CRLF.join(lines)


def at(x, y, w, h):
    return ("left", (x, w)), ("top", (y, h))


def fill(x, y, right, h):
    return ("hfill", (x, right)), ("top", (y, h))


# A page reaches as far as its objects do, so its boxes have fixed widths, set once the page knows
# how wide its widest part is.
PAGE_MIN_W = 1140


def widen(page, width):
    for control in page.controls:
        control.h = ("left", (4, width - 8))


class Page:
    def __init__(self, type_, uid, name, guityp, comment):
        self.type, self.uid, self.name, self.guityp, self.comment = type_, uid, name, guityp, comment
        self.controls = []

    def add(self, control):
        self.controls.append(control)
        return control

    def xml(self):
        head = [
            '<?xml version="1.0" encoding="UTF-8" ?>', "<!DOCTYPE root>", "<root>", "\t<guilist>",
            "\t\t<desc>Automatically generated</desc>", "\t\t<head>", "\t\t\t<deviceinfo>",
            f"\t\t\t\t<type>{self.type}</type>", f"\t\t\t\t<uid>{self.uid}</uid>", f"\t\t\t\t<name>{self.name}</name>",
            "\t\t\t\t<swrev>2.0.0</swrev>", "\t\t\t\t<hwrev>A</hwrev>", f"\t\t\t\t<guityp>{self.guityp}</guityp>",
            "\t\t\t\t<usermode>user</usermode>", "\t\t\t</deviceinfo>", "\t\t\t<version>1.0</version>",
            "\t\t\t<author>Nordvik Audio Systems</author>", f"\t\t\t<comment>{escape(self.comment)}</comment>",
            "\t\t</head>", "\t\t<body>"]
        body = [control.xml(3) for control in self.controls]
        tail = ["\t\t</body>", "\t</guilist>", "</root>"]
        return CRLF.join(head + body + tail)


# Building blocks ---------------------------------------------------------------------------------

def caption(parent, text, x, y, w, h=16, size=11, bold=False, align="ALIGN_LEFT", colour="0x303640"):
    params = [("Color", colour), ("Fontsize", size)]
    if bold:
        params.append(("Fontmode", "Bold"))
    params.append(("Align", align))
    return parent.add(Control("STATIC", mo.CAPTION_ID, CAPTION[text], text, *at(x, y, w, h), params))


def lamp(parent, name, id_, sid, x, y, colour, w=12, h=10):
    # One segment lit from 1 on: the lamp of a status bit.
    return parent.add(Control("BARGRAPH", id_, sid, name, *at(x, y, w, h),
                              [("AddVal", f"0/1,100,{colour},{LED_OFF}/"), ("Framesize", 1)]))


def reading(parent, name, id_, sid, x, y, w, unit=None, elem=None):
    """A value the device reports: read-only and without spin buttons (nothing to step). A count
    has no unit and shows as a whole number."""
    params = [("Readonly", "")]
    if unit is not None:
        params.append(("Unit", unit))
    if elem is not None:
        params.append(("elem", elem))
    return parent.add(Control("EDIT", id_, sid, name, *at(x, y, w, 22), params))


def level_edit(parent, name, id_, sid, x, y, w, unit="dB", step="0.5"):
    """A value field; without a step it has no spin buttons and its whole width shows the value."""
    params = [("SetIncDec", step)] if step else []
    return parent.add(Control("EDIT", id_, sid, name, *at(x, y, w, 22), params + [("Unit", unit)]))


def switch(parent, name, id_, sid, x, y, w, h=22):
    return parent.add(Control("BUTTONOPTION", id_, sid, name, *at(x, y, w, h), [("SetValue", 1), ("SetValue2", 0)]))


def fader(parent, name, id_, sid, x, y):
    images = [("ImageB1", "Grafik/Fader_back.png"), ("ImageB2", "Grafik/Fader_back2.png"),
              ("ImageK1", "Grafik/Fader_knob.png"), ("ImageK2", "Grafik/Fader_knob2.png")]
    return parent.add(Control("SLIDER2", id_, sid, name, *at(x, y, 30, 150), [("SetIncDec", "0.5")] + images))


def meter(parent, name, id_, sid, x, y, w, h):
    return parent.add(Control("METER", id_, sid, name, *at(x, y, w, h), [("Readonly", "")]))


STRIP_W = 78
INPUT_BANDS = 5
STRIP_H = 300


def channel_strip(parent, x, y, label, meter_obj, gain_obj, mute_obj, phase_obj=None, lamps=None, width=STRIP_W):
    """A channel: its name (from the device, or a caption), limit and clip lamps, level meter,
    fader with its value, mute and polarity."""
    strip = parent.add(Control("GROUP", label[0], label[1], f"Strip {label[0]}.{label[1]}", *at(x, y, width, STRIP_H)))
    if label[0] == mo.CAPTION_ID:
        caption(strip, mo.CAPTIONS[label[1] - 1], 2, 2, width - 4, 18, size=12)
    else:
        strip.add(Control("LABEL", label[0], label[1], "Channel Name", *at(2, 2, width - 4, 18)))
    if lamps:
        lamp(strip, "Limit", 61004, lamps[0], 4, 24, "yellow")
        lamp(strip, "Clip", 61004, lamps[1], 18, 24, "red")
    meter(strip, "Level", *meter_obj, 6, 38, 12 if width >= STRIP_W else 10, 150)
    fader(strip, "Fader", *gain_obj, width - 34, 38)
    # The fader beside it steps the gain: the field shows and takes the whole value.
    level_edit(strip, "Gain", *gain_obj, 2, 194, width - 4, step=None)
    switch(strip, "Mute", *mute_obj, 2, 220, width - 4)
    if phase_obj:
        switch(strip, "Polarity", *phase_obj, 2, 246, width - 4)
    return strip


# The device's own name, as its tab and its tile in the device list show it: the device reports
# it when it connects, and a rename writes it.
DEVICE_NAME = (9, 8)


def head(page, family, width, readings=True):
    """The device: name and address, the online lamp, the preset choice and the readings."""
    box = page.add(Control("GROUP", 60001, 15, "Device", *fill(4, 4, 4, 60)))
    box.add(Control("LABEL", *DEVICE_NAME, "Device Name", *at(8, 6, 200, 20)))
    box.add(Control("LABEL", 60001, 45, "Address", *at(8, 32, 150, 20)))
    lamp(box, "Online", 60001, 43, 160, 36, LED_GREEN, 12, 12)
    caption(box, "Online", 176, 34, 60)
    caption(box, "Preset", 240, 8, 60)
    box.add(Control("DROPLIST", 60001, 21, "Preset", *at(300, 6, 190, 22)))
    box.add(Control("BUTTON", 60001, 40, "Load", *at(496, 6, 64, 22), [("SetValue", 1)]))
    box.add(Control("EDITTEXT", 60001, 22, "Preset Name", *at(300, 32, 190, 22)))
    box.add(Control("BUTTON", 60001, 41, "Store", *at(496, 32, 64, 22), [("SetValue", 1)]))
    x = 580
    if readings:
        for k, (text, unit) in enumerate((("Mains", "V"), ("Current", "A"), ("Heat sink", "°C"), ("Supply", "°C"))):
            caption(box, text, x, 6, 96)
            reading(box, text, 48, 104, x, 26, 96, unit, elem=k)
            x += 102
    lamp(box, "Signal", 61005, 10, x + 6, 12, LED_GREEN, 12, 12)
    caption(box, "Signal", x + 22, 10, 60)
    if family == "Kelo2S":
        lamp(box, "Protect", 61007, 10, x + 6, 34, "red", 12, 12)
        caption(box, "Protect", x + 22, 32, 60)
    return box


# The program's FIR commands (61030, s): load a coefficient file into a filter of the first bank
# (the outputs') or of the second (the inputs'), or set the filter to bypass.
FIR_COMMANDS = 61030
FIR_FILTERS = 8


def fir_buttons(page, filter_, first_bank, x, y):
    if filter_ >= FIR_FILTERS:
        return
    base = 10 if first_bank else 110
    caption(page, "FIR", x, y, 60)
    page.add(Control("BUTTON", FIR_COMMANDS, base + filter_, "Load FIR-Filter", *at(x, y + 18, 144, 24),
                     [("SetValue", 1)]))
    page.add(Control("BUTTON", FIR_COMMANDS, base + 20 + filter_, "FIR Bypass", *at(x, y + 46, 144, 24),
                     [("SetValue", 1)]))


# A delay field shows its unit list, its spin buttons and a delay of 100000 samples (FS).
DELAY_W = 152

# The handlers of these families never write a limiter's threshold in the device's units: the
# user sets the threshold in dBu, from which the handler derives the one the diagram shows.
THRESHOLD_IN_DBU = ("KELO3",)


def output_tab(tabs, k, family, lim, temps, key):
    """The processing of output k: delay, polarity, temperature, equaliser, crossover, limiter."""
    page = tabs.add(Control("GROUP", 9, 200 + k, f"Out {k + 1}", *at(0, 0, 1120, 300), key=key))
    caption(page, "Delay", 8, 8, 60)
    page.add(Control("DELAY", 24, 14 + k, "Delay", *at(8, 26, DELAY_W, 24),
                     [("SetMax", 100000), ("SetIncDec", "0.1"), ("Unit", "ms")]))
    if k < temps:
        caption(page, "Temperature", 8, 60, 100)
        reading(page, "Temperature", 90 + k, 8, 8, 78, 100, "°C")
    fir_buttons(page, k, True, 8, 112)
    caption(page, "Equaliser", 168, 4, 100)
    page.add(Control("IIRDIAGRAM", 80 + k, 10, "Equaliser", *at(168, 22, 420, 250),
                     [("Band", band) for band in range(10)]))
    caption(page, "Crossover", 596, 4, 100)
    page.add(Control("XOVDIAGRAM", 60 + k, 10, "Crossover", *at(596, 22, 260, 250), [("Band", 0), ("Band", 1)]))
    caption(page, "Limiter", 864, 4, 100)
    dbu_only = family in THRESHOLD_IN_DBU
    limiter = [("Band", 0)] + ([("Readonly", "")] if dbu_only else [])
    page.add(Control("LIMEXPDIAGRAM", lim, 10 * k + 10, "Limiter", *at(864, 22, 200, 180), limiter))
    caption(page, "Attack", 864, 208, 60)
    level_edit(page, "Attack", lim, 10 * k + 12, 864, 226, 110, unit="ms", step="1")
    caption(page, "Release", 980, 208, 60)
    level_edit(page, "Release", lim, 10 * k + 13, 980, 226, 120, unit="ms", step="10")
    if dbu_only:
        caption(page, "Limit", 864, 254, 60)
        level_edit(page, "Threshold", lim, 10 * k + 19, 864, 272, 110, unit="dBu")


def input_tab(tabs, c, bands, key):
    page = tabs.add(Control("GROUP", 9, 210 + c, f"In {c + 1}", *at(0, 0, 1120, 300), key=key))
    fir_buttons(page, c, False, 8, 8)
    # The input's delay, the distance a loudspeaker stands further back: in metres.
    caption(page, "Delay", 8, 90, 60)
    page.add(Control("DELAY2", 100 + c, 30, "Delay", *at(8, 108, 144, 24), [("SetIncDec", "0.1"), ("HideUnit", "m")]))
    caption(page, "Equaliser", 160, 4, 100)
    page.add(Control("IIRDIAGRAM", 50 + c, 10, "Equaliser", *at(160, 22, 600, 250),
                     [("Band", band) for band in range(bands)]))


def tab_box(page, y):
    """The processing tabs: a tab control fills its parent, so a group gives it its place."""
    box = page.add(Control("GROUP", 60001, 50, "Processing", *fill(4, y, 4, 330)))
    return box.add(Control("TAB", 60001, 50, "Processing", *fill(0, 0, 0, 330), [("Thickness", 20)]))


def processing_tabs(page, y, family, f, live, lim, with_inputs=True):
    tabs = tab_box(page, y)
    key = 1
    for k in range(live["outs"]):
        output_tab(tabs, k, family, lim, live["temps"], key)
        key += 1
    if with_inputs:
        # The input's own bands; its further bands are the group slots' (shown on group pages).
        for c in range(min(live["ins"], f["clip_ins"])):
            input_tab(tabs, c, INPUT_BANDS, key)
            key += 1
    return tabs


def input_gain(family, c):
    return (100 + c, 10)


def input_name(live, c):
    # With more than ten outputs the outputs' names take the inputs' sub-ids: a caption then.
    return (9, 210 + c) if live["outs"] <= 10 else (mo.CAPTION_ID, CAPTION[f"In {c + 1}"])


def input_mute(c):
    # The input's mute beside its gain (100 + c, 10); the handler leaves (22, 10 .. 13) to the
    # device's mute-all.
    return (100 + c, 20)


def head_and_input_strips(page, family, live):
    """The page's head and its channel group with the input strips; gives the group and the
    x where the outputs start."""
    head(page, family, 0)
    strips = page.add(Control("GROUP", 60001, 15, "Channels", *fill(4, 68, 4, STRIP_H + 24)))
    caption(strips, "Inputs", 8, 2, 100, bold=True)
    x = 8
    for c in range(live["ins"]):
        channel_strip(strips, x, 20, input_name(live, c), (61004, c), input_gain(family, c), input_mute(c))
        x += STRIP_W + 4
    return strips, x + 16


def processor_page(page, family, product):
    f = mo.FAMILIES[family]
    live = LIVE[family]
    lim = f["lim"]
    strips, x = head_and_input_strips(page, family, live)
    caption(strips, "Outputs", x, 2, 100, bold=True)
    for k in range(live["outs"]):
        lamps = (300 + k, 200 + k) if k < live["lamps"] else None
        channel_strip(strips, x, 20, (9, 200 + k), (61004, 100 + k), (26, 10 * k + 10), (22, 14 + k),
                      phase_obj=(26, 10 * k + 11), lamps=lamps)
        x += STRIP_W + 4
    if family == "KELO3":
        # The amplifier's output power per channel, from its voltage and current levels.
        # Wide enough for any whole number: a channel without output reads the smallest one.
        caption(strips, "Power", x + 8, 20, 100, bold=True)
        for c in range(4):
            reading(strips, f"Power {c + 1}", 61004, 440 + c, x + 8, 40 + 26 * c, 140, "dBW")
        x += 156
    tabs = processing_tabs(page, 68 + STRIP_H + 28, family, f, live, lim)
    fir_tab(tabs, live["outs"])
    monitor_tab(tabs, family, live)
    setup_tab(tabs, product, routing=f["ins"] >= 2)
    if product.service:
        service_tab(tabs)
    widen(page, max(PAGE_MIN_W, x + 16))


def beam_page(page, family, product):
    f = mo.FAMILIES[family]
    live = LIVE[family]
    b = f["beam"]
    strips, x = head_and_input_strips(page, family, live)
    caption(strips, "Outputs", x, 2, 160, bold=True)
    # The elements' outputs are steered by the beams: their levels and lamps only.
    for k in range(live["outs"]):
        if k < live["lamps"]:
            lamp(strips, f"Limit {k + 1}", 61004, 300 + k, x, 22, "yellow", 12, 8)
            lamp(strips, f"Clip {k + 1}", 61004, 200 + k, x, 32, "red", 12, 8)
        meter(strips, f"Level {k + 1}", 61004, 100 + k, x, 44, 12, 240)
        x += 18
    strips_end = x
    beams = page.add(Control("GROUP", b, 17, "Beams", *fill(4, 68 + STRIP_H + 28, 4, 330)))
    caption(beams, "Steering", 8, 2, 200, bold=True)
    beams.add(Control("BEAMV1", b, 17, "Coverage", *at(8, 20, 420, 300)))
    x = 440
    for beam, s0 in ((1, 12), (2, 22)):
        caption(beams, f"Beam {beam}", x, 2, 120, bold=True)
        rows = [("Elements", None), ("Steering", (s0, "°", "1")), ("Width", (s0 + 1, "°", "1")),
                ("Level", (s0 + 6, "dB", "0.5")), ("Length", (s0 + 5, "m", "0.01"))]
        if family == "KELO3JUV":
            rows.append(("Offset", (s0 + 2, "%", "1")))
        y = 22
        for text, spec in rows:
            caption(beams, text, x, y + 3, 70)
            if spec is None:
                beams.add(Control("DROPLIST", b, s0 + 4, f"Elements {beam}", *at(x + 72, y, 110, 22)))
            elif text == "Length":
                reading(beams, f"{text} {beam}", b, spec[0], x + 72, y, 100, spec[1])
            else:
                level_edit(beams, f"{text} {beam}", b, spec[0], x + 72, y, 100, unit=spec[1], step=spec[2])
            y += 28
        x += 200
    caption(beams, "Array", x, 2, 120, bold=True)
    caption(beams, "Elements", x, 25, 70)
    reading(beams, "Array Elements", 15, 21, x + 72, 22, 120)
    caption(beams, "Height", x, 53, 70)
    level_edit(beams, "Height", 15, 12, x + 72, 50, 120, unit="mm", step="10")
    tabs = tab_box(page, 68 + STRIP_H + 28 + 334)
    fir_tab(tabs, live["outs"])
    setup_tab(tabs, product, routing=False)
    if product.service:
        service_tab(tabs)
    widen(page, max(PAGE_MIN_W, strips_end + 16, x + 210))


def matrix_page(page, family, large, product):
    ins, outs, buses = (24, 12, 8) if large else (12, 6, 4)
    head(page, family, 0, readings=False)
    narrow = 62
    inputs = page.add(Control("GROUP", 60001, 15, "Inputs", *fill(4, 68, 4, STRIP_H + 24)))
    caption(inputs, "Inputs", 8, 2, 100, bold=True)
    for c in range(ins):
        channel_strip(inputs, 8 + c * (narrow + 2), 20, (9, 200 + c), (61004, c), (28, 10 + c), (22, 10 + c),
                      width=narrow)
    outputs = page.add(Control("GROUP", 60001, 15, "Outputs and buses", *fill(4, 68 + STRIP_H + 28, 4, STRIP_H + 24)))
    caption(outputs, "Outputs", 8, 2, 100, bold=True)
    x = 8
    for k in range(outs):
        channel_strip(outputs, x, 20, (9, 224 + k), (61004, 100 + k), (26, 10 + k), (22, 40 + k),
                      lamps=(300 + k, 200 + k) if k < 8 else None)
        x += STRIP_W + 4
    x += 16
    caption(outputs, "Buses", x, 2, 100, bold=True)
    for c in range(buses):
        bus = outputs.add(Control("GROUP", 9, 236 + c, f"Bus {c + 1}", *at(x, 20, STRIP_W, STRIP_H)))
        bus.add(Control("LABEL", 9, 236 + c, "Bus Name", *at(2, 2, STRIP_W - 4, 18)))
        fader(bus, "Fader", 27, 10 + c, STRIP_W - 36, 38)
        level_edit(bus, "Gain", 27, 10 + c, 2, 194, STRIP_W - 4, step=None)
        x += STRIP_W + 4
    outputs_end = x
    tabs = tab_box(page, 68 + 2 * (STRIP_H + 28))
    key = 1
    for k in range(outs):
        tab = tabs.add(Control("GROUP", 9, 224 + k, f"Out {k + 1}", *at(0, 0, 1120, 300), key=key))
        caption(tab, "Delay", 8, 8, 60)
        tab.add(Control("DELAY", 24, 100 + k, "Delay", *at(8, 26, DELAY_W, 24),
                        [("SetMax", 100000), ("SetIncDec", "0.1"), ("Unit", "ms")]))
        caption(tab, "Equaliser", 168, 4, 100)
        tab.add(Control("IIRDIAGRAM", 85 + k, 10, "Equaliser", *at(168, 22, 600, 250),
                        [("Band", band) for band in range(4)]))
        key += 1
    for c in range(buses):
        tab = tabs.add(Control("GROUP", 9, 236 + c, f"Bus {c + 1}", *at(0, 0, 1120, 300), key=key))
        caption(tab, "Equaliser", 160, 4, 100)
        tab.add(Control("IIRDIAGRAM", 75 + c, 10, "Equaliser", *at(160, 22, 600, 250),
                        [("Band", band) for band in range(10)]))
        key += 1
    compressor_tab(tabs, ins)
    setup_tab(tabs, product, routing=False)
    if product.service:
        service_tab(tabs)
    widen(page, max(PAGE_MIN_W, outputs_end + 16, 8 + ins * (narrow + 2) + 16))


def monitor_page(page, family, large):
    """A 160 x 160 tile, of which the meter bridge shows 152 x 152 inside its margins: the name,
    the output levels with their lamps, the heat-sink reading and the first output's level on a
    dial."""
    page.add(Control("LABEL", *DEVICE_NAME, "Device Name", *fill(4, 2, 4, 18)))
    if family == "RWB":
        outs, lamps = (12 if large else 6), 8
    else:
        outs, lamps = LIVE[family]["outs"], LIVE[family]["lamps"]
    width = max(4, min(14, 148 // outs - 2))
    x = 6
    for k in range(outs):
        if k < lamps:
            lamp(page, f"Limit {k + 1}", 61004, 300 + k, x, 24, "yellow", width, 6)
            lamp(page, f"Clip {k + 1}", 61004, 200 + k, x, 32, "red", width, 6)
        meter(page, f"Out {k + 1}", 61004, 100 + k, x, 42, width, 54)
        x += width + 2
    if family != "RWB":
        reading(page, "Heat sink", 48, 104, 4, 130, 88, "°C", elem=2)
    # The first output's level on a dial, as on a console's meter bridge.
    page.add(Control("ANALOGMETER", 61004, 100, "Out 1", *at(92, 98, 60, 54),
                     [("Steps", 10), ("Peak", -6), ("Angle_begin", 150), ("Angle_end", 30)]))
    # The whole tile chooses its device (in the meter bridge and the device window).
    page.add(Control("TRANSBUTTON", 60000, 0, "Choose", ("hfill", (0, 0)), ("vfill", (0, 0)),
                     [("IsButton", ""), ("SetValue", 1)]))


# The product's further tabs ------------------------------------------------------------------------

# What a device page knows of its product besides the family.
Product = collections.namedtuple("Product", "type image speakers service")

TAB_W, TAB_H = 1120, 300


def next_tab(tabs, name, id_=60001, sid=50):
    """A further tab page of the processing tabs, keyed after the ones there."""
    return tabs.add(Control("GROUP", id_, sid, name, *at(0, 0, TAB_W, TAB_H), key=len(tabs.children) + 1))


FIR_COLUMN_W = 436


def fir_column(pane, k, x):
    """Output k's FIR filter: the response the device designs it from, which the user shapes,
    over the spectrum of the coefficients the device holds; the coefficients beside them."""
    pane.add(Control("LABEL", 9, 200 + k, "Channel Name", *at(x, 2, 260, 18)))
    split = pane.add(Control("SPLIT", 40 + k, 101, f"FIR {k + 1}", *at(x, 22, 260, 252), [("Vertical", "5000")]))
    split.add(Control("FIRDIAGRAM", 40 + k, 101, "Response", *at(0, 0, 260, 126)))
    split.add(Control("FIRViewer", 40 + k, 100, "Spectrum", *at(0, 0, 260, 126)))
    caption(pane, "Coefficients", x + 268, 2, 150)
    pane.add(Control("VALUETABLE", 40 + k, 100, "Coefficients", *at(x + 268, 22, 150, 252)))


def fir_tab(tabs, outs):
    """The outputs' FIR filters side by side, in a strip that scrolls when they are many."""
    n = min(outs, mo.FIR_CHANNELS)
    tab = next_tab(tabs, "FIR")
    scroller = tab.add(Control("GROUPSCROLLER", 60001, 50, "FIR Filters", *at(0, 0, TAB_W, TAB_H),
                               [("PaneSize", f"{8 + n * FIR_COLUMN_W},278")]))
    for k in range(n):
        fir_column(scroller, k, 8 + k * FIR_COLUMN_W)


# An amplifier's output voltage, current and power levels (KELO3 reports them per channel).
AMPLIFIER_METERS = (("Voltage", 400), ("Current", 420), ("Power", 440))


def monitor_tab(tabs, family, live):
    """Each output's level over the last minutes, its temperature and, on the amplifiers that
    report them, its voltage, current and power."""
    tab = next_tab(tabs, "Monitor")
    amplifier = family == "KELO3"
    outs = min(live["outs"], 8)
    column_w = 560
    for col in range((outs + 3) // 4):
        x = 8 + col * column_w
        caption(tab, "Level history", x + 96, 2, 180)
        if amplifier:
            for m, (text, _) in enumerate(AMPLIFIER_METERS):
                caption(tab, text, x + 284 + 92 * m, 2, 88)
    for k in range(outs):
        col, row = divmod(k, 4)
        x, y = 8 + col * column_w, 20 + row * 70
        tab.add(Control("LABEL", 9, 200 + k, "Channel Name", *at(x, y, 90, 18)))
        tab.add(Control("TIMEDIAGRAM", 61004, 100 + k, f"Level {k + 1}", *at(x + 96, y, 180, 64),
                        [("Mode", 1)]))
        if k < live["temps"]:
            caption(tab, "Temperature", x, y + 24, 90)
            tab.add(Control("STATICMETER", 90 + k, 8, f"Temperature {k + 1}", *at(x, y + 44, 88, 14),
                            [("Horizontal", ""), ("color1", "0x30A030"), ("color2", "0xE04020")]))
        if amplifier:
            for m, (text, base) in enumerate(AMPLIFIER_METERS):
                tab.add(Control("UIPMETER", 61004, base + k, f"{text} {k + 1}", *at(x + 284 + 92 * m, y, 88, 64),
                                [("Mode", 1)]))


# The product pictures a page shows, at their drawn sizes; the tall ones in a size for pages.
PICTURES = {"amp_2u.png": ("amp_2u.png", 482, 89), "amp_1u.png": ("amp_1u.png", 482, 44),
            "processor_1u.png": ("processor_1u.png", 482, 44), "column.png": ("column_page.png", 28, 280),
            "beam_array.png": ("beam_array_page.png", 24, 280), "wall_panel.png": ("wall_panel.png", 120, 120)}
DISPLAY_W, DISPLAY_H = 560, 100
MUX_STATES = "0/Off/1/1 | 2/2/2 | 1/3/2 | 2/4/1 | 1/5/1+2 | 1+2/6/1+2 | 2/7/1 | 1+2/"


def setup_tab(tabs, product, routing):
    """The device's library lists, the routing of its first two inputs to the outputs, and its
    front panel: the product picture and the logo its display shows."""
    tab = next_tab(tabs, "Setup")
    lists = (("Presets", 100), ("Speakers", 110)) if product.speakers else (("Presets", 100),)
    height = (TAB_H - 8) // len(lists) - 22
    for n, (text, sid) in enumerate(lists):
        y = 2 + n * (height + 22)
        caption(tab, text, 8, y, 120)
        tab.add(Control("ARRAYCTRL", 60001, sid, text, *at(8, y + 18, 240, height),
                        [("Cols", 2), ("ColWidths", "1 5"), ("RowDefaultHeight", 18)]))
    if routing:
        outs = mo.FAMILIES[mo.TYPES[product.type][0]]["outs"]
        caption(tab, "Routing", 264, 2, 160)
        for p in range(min(outs, 8) // 2):
            caption(tab, f"Out {2 * p + 1}-{2 * p + 2}", 264, 27 + 28 * p, 60)
            tab.add(Control("MUX2TO2", 33, 10 + 2 * p, f"Routing {2 * p + 1}-{2 * p + 2}", *at(328, 22 + 28 * p, 104, 24),
                            [("AddVal", MUX_STATES)]))
    picture, w, h = PICTURES[product.image]
    caption(tab, "Front panel", 448, 2, 160)
    tab.add(Control("IMAGE", 60001, 15, "Product", *at(448, 20, w, h), [("Imagepath", f"Grafik/{picture}")]))
    # Below a landscape picture; beside a portrait one, clear of its caption.
    x, y = (448, 20 + h + 8) if w > h else (448 + max(w, 90) + 16, 2)
    caption(tab, "Display", x, y, 160)
    tab.add(Control("MONOBITMAP", 12, 10, "Display Logo", *at(x, y + 18, DISPLAY_W, DISPLAY_H),
                    [("BitmapSize", f"{mo.LOGO_W},{mo.LOGO_H}"), ("UNIT", 4), ("MENU", 1)]))


def hex_word(parent, name, id_, sid, x, y, readonly):
    params = [("Readonly", "")] if readonly else []
    return parent.add(Control("EDITHEX", id_, sid, name, *at(x, y, 200, 24), params + [("Unit", "hex")]))


def service_tab(tabs):
    """The manufacturer's words of the device in hexadecimal: its serial number and status words
    as it reports them, and the selector words the handler packs."""
    tab = next_tab(tabs, "Service")
    caption(tab, "Serial number", 8, 2, 160)
    hex_word(tab, "Serial Number", 1, 3, 8, 20, True)
    caption(tab, "Status", 8, 54, 160)
    for n, sid in enumerate(range(80, 84)):
        hex_word(tab, f"Status {sid}", 6, sid, 8, 72 + 28 * n, True)
    caption(tab, "Selectors", 232, 2, 160)
    for n, sid in enumerate(range(70, 75)):
        hex_word(tab, f"Selector {sid}", 7, sid, 232, 20 + 28 * n, False)


def compressor_tab(tabs, ins):
    """The gain reduction of the matrix's input compressors: the first six side by side on a
    scale, and every input's in whole dB as a bar."""
    tab = next_tab(tabs, "Dynamics")
    caption(tab, "Compressors", 8, 2, 200)
    tab.add(Control("DEVICEMETER", 48, 104, "Compressors", *at(8, 20, 200, 270),
                    [("Steps", ",".join(str(-2 * n) for n in range(11))), ("SetFontHeight", 10)]))
    rows = 12
    for c in range(ins):
        col, row = divmod(c, rows)
        x, y = 232 + col * 260, 20 + row * 22
        tab.add(Control("LABEL", 9, 200 + c, "Channel Name", *at(x, y, 90, 18)))
        tab.add(Control("STATICMETER", 29, 8 + 10 * c, f"Reduction {c + 1}", *at(x + 96, y + 3, 140, 12),
                        [("Horizontal", ""), ("color1", "0xE0A020"), ("color2", "0xE04020")]))


# The group page ---------------------------------------------------------------------------------

GROUP_TYPE = 1103
GROUP_PAGE = "Group1CH"
GROUP_UID = 9104
GROUP_BANDS = 6


def group_page():
    """The page of a group in the main window's group tabs: its name, grouping, mute, gain and
    delay, and its equaliser: the band count chooses how many bands the diagram shows."""
    page = Page(GROUP_TYPE, GROUP_UID, GROUP_PAGE, "GROUPGUI",
                "The page of a channel group: name, grouping, mute, gain, delay and the group's equaliser")
    box = page.add(Control("GROUP", 62003, 2, "Group", *at(4, 4, 816, 292)))
    box.add(Control("LABEL", 62003, 2, "Group Name", *at(8, 6, 236, 20)))
    box.add(Control("NSTATEBUTTON", 62003, 4, "Grouping", *at(8, 32, 104, 22),
                    [("AddVal", "0/Normal/1/Grouping/"), ("color1", "0xC8D8E8")]))
    box.add(Control("NSTATEBUTTON", 62003, 11, "Mute", *at(120, 32, 124, 22),
                    [("AddVal", "0/Mute off/1/Muted/"), ("color1", "0xE8C8C8")]))
    fader(box, "Gain", 62003, 10, 20, 64)
    box.add(Control("TEXT", 62003, 10, "Gain Value", *at(8, 220, 64, 18), [("Readonly", "")]))
    box.add(Control("DELAY", 62003, 12, "Delay", *at(80, 64, 164, 24),
                    [("SetIncDec", "0.1"), ("Unit", "ms")]))
    counts = "".join(f"{n}/EQ: {n} band{'s' if n != 1 else ''}/" for n in range(1, GROUP_BANDS + 1))
    box.add(Control("NSTATEBUTTON", 62003, 6, "EQ Bands", *at(80, 96, 164, 22),
                    [("AddVal", "0/EQ off/" + counts), ("color1", "0xD8E8C8")]))
    # No bands of its own: the band count shows and hides them.
    box.add(Control("IIRDIAGRAM", 62010, 10, "Equaliser", *at(256, 6, 552, 280)))
    return page


# The product table ------------------------------------------------------------------------------

def products(table):
    found = []
    for m in re.finditer(r"<Product>.*?</Product>", table, re.S):
        record = m.group(0)
        type_ = int(re.search(r'<Type value="(\d+)"/>', record).group(1))
        name = re.search(r"<ProductName>([^<]*)</ProductName>", record).group(1)
        dev = re.search(r"<UserDevGUI>\s*<Name>([^<]*)</Name>", record).group(1)
        mon = re.search(r"<UserMonGUI>\s*<Name>([^<]*)</Name>", record).group(1)
        man = re.search(r"<ManDevGUI>\s*<Name>([^<]*)</Name>", record).group(1)
        image = re.search(r"<ImageName>([^<]*)</ImageName>", record).group(1)
        found.append((type_, name, dev, mon, man, image))
    return sorted(found)


def build(type_, name, kind, uid, image="", service=False, product=None):
    family, type_name, comment, speakers = mo.TYPES[type_]
    comment = OWN_COMMENTS.get(product or name, comment)
    large = type_name == "RWB200"
    if kind == "dev":
        product = Product(type_, image, speakers, service)
        what = "Service page" if service else "Device page"
        page = Page(type_, uid, name, "DEVGUI", f"{what} of the {comment}")
        if family == "RWB":
            matrix_page(page, family, large, product)
        elif "beam" in mo.FAMILIES[family]:
            beam_page(page, family, product)
        else:
            processor_page(page, family, product)
    else:
        page = Page(type_, uid, name, "MONGUI", f"Monitor tile of the {comment}")
        monitor_page(page, family, large)
    return page


FIRST_UID = 300


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    with open(os.path.join(folder, "productname2.xml"), encoding="utf-8") as f:
        table = f.read()
    uid = FIRST_UID
    found = products(table)
    for type_, name, dev, mon, _, image in found:
        for kind, page_name in (("dev", dev), ("mon", mon)):
            page = build(type_, name, kind, uid, image)
            uid += 1
            write_page(folder, page_name, page)
    # A manufacturer's page of its own serves every product that names it: made from the one
    # with the most speakers, so that it holds everything the family has.
    for page_name, users in service_pages(found).items():
        type_, name, image = max(users, key=lambda u: (mo.TYPES[u[0]][3], -u[0]))
        write_page(folder, page_name, build(type_, page_name, "dev", uid, image, service=True, product=name))
        uid += 1
    write_page(folder, GROUP_PAGE, group_page())


def write_page(folder, page_name, page):
    with open(os.path.join(folder, "#GUI", page_name + ".xml"), "w", encoding="utf-8", newline="") as f:
        f.write(page.xml())


def service_pages(found):
    """The manufacturer pages that are no product's own device page, with their products."""
    pages = {}
    for type_, name, dev, _, man, image in found:
        if man != dev:
            pages.setdefault(man, []).append((type_, name, image))
    return pages


if __name__ == "__main__":
    main()

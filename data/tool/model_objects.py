#!/usr/bin/env python3
"""Writes the object lists of the model families (device types 99 to 126 but 100 and 103) of
our fictional product line, in the layout of dspobj.xml.

    data/tool/model_objects.py > lists.xml      # then put them into dspobj.xml before </root>
    data/tool/model_objects.py --update data/dspobj.xml   # replaces the generated block in place
    data/tool/model_objects.py --micon data/Grafik/front-logo.micon   # the display logo as a file

Every object a model handler reads or writes is listed with its element type and count; ranges
and defaults are ours. Repeated objects are written once in full and then as copies.
"""

import sys

BEGIN = "<!-- model families: written by data/tool/model_objects.py -->"
END = "<!-- end of model families -->"

# family: inputs, outputs, clipboard inputs, limiter id, live counts (48,100), (48,101), float
# count of (48,104), speaker test count (21,39); beam arrays: beam object id and, for a master
# that links units, the units it links at most (each with as many outputs as the master)
FAMILIES = {
    "Kelo12": dict(ins=1, outs=2, clip_ins=1, lim=28, live=3, live1=3, floats=6, test=4),
    "Kelo44": dict(ins=4, outs=4, clip_ins=4, lim=28, live=8, live1=8, floats=12, test=4),
    "Kelo24": dict(ins=2, outs=4, clip_ins=2, lim=28, live=6, live1=6, floats=12, test=4),
    "Kelo2S": dict(ins=2, outs=4, clip_ins=2, lim=28, live=6, live1=6, floats=12, test=4),
    "KELO3JUV": dict(ins=4, outs=8, clip_ins=2, lim=29, live=10, live1=10, floats=12, test=8, beam=14, units=6),
    "KELO3": dict(ins=4, outs=4, clip_ins=4, lim=28, live=8, live1=8, floats=12, test=8),
    "KELO88": dict(ins=8, outs=8, clip_ins=8, lim=29, live=16, live1=12, floats=24, test=8),
    "Z6": dict(ins=4, outs=8, clip_ins=4, lim=28, live=12, live1=12, floats=24, test=8),
    "Morra": dict(ins=4, outs=16, clip_ins=2, lim=29, live=18, live1=18, floats=12, test=16, beam=16, units=2),
    "VORQ": dict(ins=4, outs=18, clip_ins=2, lim=29, live=20, live1=20, floats=12, test=16, beam=14),
}

# type: (family, type name, comment, speakers)
TYPES = {
    # The type of a device whose product the product table does not know (no product has it).
    99: ("Kelo2S", "NV-UNKNOWN", "2-in 4-out processor of a product the program does not know", 0),
    101: ("Z6", "NV-Z6", "4-in 8-out zone processor", 0),
    102: ("Z6", "NV-Z6S", "4-in 8-out zone processor with speaker library", 72),
    104: ("Kelo2S", "NV-P24SL", "2-in 4-out system processor, light", 0),
    105: ("Kelo2S", "NV-P24SM", "2-in 4-out system processor, mobile", 0),
    106: ("KELO3JUV", "NV-J12", "beam array controller, 12 elements", 0),
    107: ("KELO3", "NV-K3-4S", "4-channel amplifier with speaker library", 72),
    108: ("KELO3", "NV-K3-4L", "4-channel amplifier with speaker library, long throw", 72),
    109: ("KELO3", "NV-K3-4", "4-channel amplifier", 0),
    110: ("Kelo12", "NV-P12", "1-in 2-out processor", 0),
    111: ("Kelo2S", "NV-P24SX", "2-in 4-out system processor, extended", 0),
    112: ("Kelo24", "NV-P24", "2-in 4-out processor", 0),
    113: ("KELO3", "NV-K3-4X", "4-channel amplifier, extended", 0),
    114: ("Kelo24", "NV-P24L", "2-in 4-out processor with speaker library", 72),
    115: ("Morra", "WUX2448", "beam array, master unit", 0),
    116: ("RWB", "RWB200", "24-in 12-out matrix with buses", 0),
    117: ("KELO3", "NV-K3-4T", "4-channel amplifier with speaker library, touring", 72),
    118: ("Kelo24", "NV-P24M", "2-in 4-out processor, mobile", 0),
    119: ("RWB", "NV-RW100", "12-in 6-out matrix with buses", 0),
    120: ("Kelo44", "NV-P44", "4-in 4-out processor with speaker library", 72),
    121: ("Kelo44", "NV-P44L", "4-in 4-out processor with speaker library, light", 72),
    122: ("KELO3", "NV-K3-4R", "4-channel amplifier, rack", 0),
    123: ("KELO88", "NV-K8", "8-channel amplifier", 0),
    124: ("KELO88", "NV-K8S", "8-channel amplifier with speaker library", 72),
    125: ("VORQ", "VORQ8.4", "column array, 8 elements", 0),
    126: ("Kelo24", "NV-P24R", "2-in 4-out processor, rack", 0),
}

PRESETS = 24

# Group table entries of the families whose handlers take part in groups (as many as their
# handlers set up). The beam controllers' element objects occupy id 16, so they carry no table.
GROUP_TABLE_ENTRIES = {"Kelo12": 5, "Kelo24": 10, "Kelo2S": 10, "Kelo44": 10, "KELO3": 10, "KELO3JUV": 10,
                       "KELO88": 10, "Z6": 10}

# Words that hold group ids and encoded table entries: any 32-bit value.
WORD_RANGE = dict(minimum=-2147483647, maximum=2147483647)

# The taps of an FIR filter: its impulse response, which swings either side of zero.
FIR_TAPS = dict(minimum=-1.0, maximum=1.0)


class ObjectList:
    def __init__(self):
        self.objects = {}  # key -> xml text
        self.templates = {}  # shape -> (id, sid)

    def add(self, id_, sid, dtype="int", count=1, name=None, flags=("readable", "writeable"), mark=0,
            ch=0, minimum=None, maximum=None, default=None, copyable=True, text=None, values=None):
        key = (id_, sid)
        if key in self.objects:
            return
        name = name or f"Object {id_}.{sid}"
        values = tuple(values) if values is not None else None
        shape = (dtype, count, flags, mark, ch, minimum, maximum, default, text, values)
        if copyable and shape in self.templates:
            src = self.templates[shape]
            self.objects[key] = (f'\t\t\t<object name="{name}" id="{id_}" sid="{sid}" dtype="copy">\n'
                                 f'\t\t\t\t<copy id="{src[0]}" sid="{src[1]}" name="{name}"/>\n'
                                 f'\t\t\t</object>\n')
            return
        if copyable:
            self.templates[shape] = key
        lines = [f'\t\t\t<object name="{name}" id="{id_}" sid="{sid}" dtype="{dtype}">']
        lines += [f"\t\t\t\t<{flag}/>" for flag in flags]
        if mark:
            lines.append(f'\t\t\t\t<mark m="{mark}"/>')
        lines.append("\t\t\t\t<out/>")
        lines.append(f'\t\t\t\t<ch c="{ch}"/>')
        lines.append('\t\t\t\t<spk inc_id="0" inc_sid="0"/>')
        lines.append(f"\t\t\t\t<count>{count}</count>")
        if dtype in ("char", "string") and text is not None:
            lines.append(f"\t\t\t\t<initial><string>{text}</string></initial>")
        elif dtype == "char" and values is not None:
            lines.append("\t\t\t\t<def><char>\\x00</char></def>")
            lines.append("\t\t\t\t<initial>")
            lines += [f"\t\t\t\t\t{element}" for element in value_runs("char", values)]
            lines.append("\t\t\t\t</initial>")
        elif dtype in ("char", "string"):
            lines.append("\t\t\t\t<def><char>\\x00</char></def>")
            lines.append("\t\t\t\t<initial>")
            lines.append(f'\t\t\t\t\t<multiple count="{count}"><def/></multiple>')
            lines.append("\t\t\t\t</initial>")
        else:
            tag = "float" if dtype in ("float", "gain", "quali", "temp") else "int"
            if minimum is not None:
                lines.append(f"\t\t\t\t<min><{tag}>{minimum}</{tag}></min>")
            if maximum is not None:
                lines.append(f"\t\t\t\t<max><{tag}>{maximum}</{tag}></max>")
            lines.append(f"\t\t\t\t<def><{tag}>{default if default is not None else 0}</{tag}></def>")
            lines.append("\t\t\t\t<initial>")
            if values is not None:
                lines += [f"\t\t\t\t\t{element}" for element in value_runs(tag, values)]
            elif count == 1:
                lines.append("\t\t\t\t\t<def/>")
            else:
                lines.append(f'\t\t\t\t\t<multiple count="{count}"><def/></multiple>')
            lines.append("\t\t\t\t</initial>")
        lines.append("\t\t\t</object>")
        self.objects[key] = "\n".join(lines) + "\n"

    def text(self):
        return "".join(self.objects.values())


def value_runs(tag, values):
    """The elements of an initial value list: a run of three or more equal values as one
    `multiple`, shorter runs value by value."""
    def element(v):
        return f"<char>\\x{v:02x}</char>" if tag == "char" else f"<{tag}>{v}</{tag}>"
    out, k = [], 0
    while k < len(values):
        n = 1
        while k + n < len(values) and values[k + n] == values[k]:
            n += 1
        if n >= 3:
            out.append(f'<multiple count="{n}">{element(values[k])}</multiple>')
        else:
            out += [element(values[k])] * n
        k += n
    return out


RW = ("readable", "writeable")
RO = ("readable",)
PRESET = ("readable", "writeable", "preset")
SYS = ("readable", "writeable", "sysparam", "autosave")
VIRT = ("readable", "writeable", "virtual")


def gain(name):
    """A channel or bus gain: -80 to +12 dB, kept by the device in tenths of a dB."""
    return dict(name=name, dtype="gain", minimum=-80.0, maximum=12.0, default=0.0)


def element_gain(name):
    """The output gain of a beam array's element: the steering sets it anywhere from -100 to
    +15 dB (the beam's level times its taper)."""
    return dict(name=name, dtype="gain", minimum=-100.0, maximum=15.0, default=0.0)


# Centre frequencies of the equaliser bands at delivery, spread over the audio band.
EQ_FREQUENCIES = (32, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000, 40, 80, 160, 315, 630)
PEAK_EQ = 1  # band type of a parametric peak filter (the IIR diagram's type codes)


def eq_band(add, id_, sid, band, name):
    """One equaliser band at sub-ids sid .. sid + 3: type, frequency (Hz), gain (tenths of a dB
    on the device) and Q (thousandths on the device)."""
    add(id_, sid, flags=PRESET, name=f"{name} Type {band + 1}", minimum=0, maximum=16, default=PEAK_EQ)
    add(id_, sid + 1, flags=PRESET, name=f"{name} Frequency {band + 1}", minimum=20, maximum=20000,
        default=EQ_FREQUENCIES[band % len(EQ_FREQUENCIES)])
    add(id_, sid + 2, dtype="gain", flags=PRESET, name=f"{name} Gain {band + 1}", minimum=-15.0, maximum=15.0,
        default=0.0)
    add(id_, sid + 3, dtype="quali", flags=PRESET, name=f"{name} Q {band + 1}", minimum=0.1, maximum=20.0,
        default=1.0)


def equaliser(add, id_, bands, name):
    for band in range(bands):
        eq_band(add, id_, 10 + 4 * band, band, name)


# The crossover of an output: a high-pass (sub-ids 10 .. 13) and a low-pass (14 .. 17) section,
# each with type, frequency, gain and Q. Types are the crossover diagram's codes: 12 a 12 dB
# Butterworth high-pass, 11 its low-pass.
def crossover(add, c):
    for section, (kind, default_type, frequency) in enumerate((("High-pass", 12, 30), ("Low-pass", 11, 18000))):
        s0 = 10 + 4 * section
        add(60 + c, s0, flags=PRESET, name=f"{kind} Type {c + 1}", minimum=0, maximum=31, default=default_type)
        add(60 + c, s0 + 1, flags=PRESET, name=f"{kind} Frequency {c + 1}", minimum=20, maximum=20000,
            default=frequency)
        add(60 + c, s0 + 2, dtype="gain", flags=PRESET, name=f"{kind} Gain {c + 1}", minimum=-15.0, maximum=15.0,
            default=0.0)
        add(60 + c, s0 + 3, dtype="quali", flags=PRESET, name=f"{kind} Q {c + 1}", minimum=0.1, maximum=20.0,
            default=0.707)


# Texts the device pages show as captions: program objects that hold them.
CAPTIONS = ("Mains", "Current", "Heat sink", "Supply", "Preset", "Inputs", "Outputs", "Buses", "Limit", "Clip",
            "Signal", "Online", "Delay", "Temperature", "Beam 1", "Beam 2", "Steering", "Width", "Elements",
            "Level", "Length", "Offset", "Array", "Power", "Attack", "Release", "Equaliser", "Crossover",
            "Limiter", "Protect", "Height", "In 1", "In 2", "FIR", "Presets", "Speakers", "Routing",
            "Out 1-2", "Out 3-4", "Out 5-6", "Out 7-8", "Front panel", "Display", "Response", "Coefficients",
            "Voltage", "Level history", "Compressors", "Serial number", "Status", "Selectors", "Service")
CAPTION_ID = 60009


# The FIR filters: as many taps as the coefficient object (40 + c, 100) holds, and the response
# the device designs from, one linear magnitude per point from 0 Hz to half the sample rate
# (40 + c, 101). Channels past the eighth have no response: (48, 101) is the live block.
FIR_TAP_COUNT = 64
FIR_POINTS = 128
FIR_CHANNELS = 8
# A filter that passes the signal unchanged: the device's FIR at delivery.
FIR_PASS = (1.0,) + (0.0,) * (FIR_TAP_COUNT - 1)

# A mux word of the input routing: bit 0 feeds input 1 to the output, bit 8 input 2.
ROUTE_IN1, ROUTE_IN2 = 1, 256


def output_source(k):
    """The routing at delivery: odd outputs from input 1, even ones from input 2."""
    return ROUTE_IN1 if k % 2 == 0 else ROUTE_IN2


# The front-panel display's logo: a 64 x 16 one-bit picture, kept by the device as the packed
# words of the bitmap editor (a header 0x4D30WWHH, then the rows, 32 pixels a word).
LOGO_W, LOGO_H = 64, 16
GLYPHS = {
    "N": ("10001", "11001", "10101", "10011", "10001", "10001", "10001"),
    "O": ("01110", "10001", "10001", "10001", "10001", "10001", "01110"),
    "R": ("11110", "10001", "10001", "11110", "10100", "10010", "10001"),
    "D": ("11110", "10001", "10001", "10001", "10001", "10001", "11110"),
    "V": ("10001", "10001", "10001", "10001", "10001", "01010", "00100"),
    "I": ("01110", "00100", "00100", "00100", "00100", "00100", "01110"),
    "K": ("10001", "10010", "10100", "11000", "10100", "10010", "10001"),
}


def logo_pixels():
    """The set pixels: the line's triangle mark and its name, underlined. (No word of them is
    0x80000000, which a description cannot hold: it is the null integer.)"""
    on = set()
    for y in range(2, 14):  # a triangle standing on its base, 12 high
        half = (y - 2) // 2
        for x in range(8 - half, 9 + half):
            on.add((x, y))
    x0 = 18
    for k, letter in enumerate("NORDVIK"):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    on.add((x0 + 6 * k + col, 4 + row))
    for x in range(x0, x0 + 6 * 7 - 1):
        on.add((x, 13))
    return on


def logo_words():
    """The packed words, each as a signed 32-bit number (as the description holds ints)."""
    per_row = (LOGO_W + 31) // 32
    words = [0] * (per_row * LOGO_H)
    for x, y in logo_pixels():
        bit = (3 - (x % 32) // 8) * 8 + x % 8  # the editor's order: the first eight pixels high
        words[y * per_row + x // 32] |= 1 << bit
    header = (0x4D30 << 16) | (LOGO_W << 8) | LOGO_H
    assert 1 << 31 not in words
    return [w - (1 << 32) if w >= 1 << 31 else w for w in [header] + words]


def micon_text():
    """The logo as a .micon file: the words as "0x%08X", separated by ", "."""
    return ", ".join(f"0x{w & 0xFFFFFFFF:08X}" for w in logo_words())


# The settings of one limiter (RMS at sub-ids 10c + 10 .. 19, peak at 10c + 90 .. 99), by the
# last digit of the sub-id: name, element type and range. Thresholds are tenths of a dB on the
# device (dBFS in the device's own units; the level shown to the user in dBu is a gain, written
# in dB here), times milliseconds; the ratio is the slope above the threshold (1 limits hard).
# The digits not listed have no fixed meaning. The dBu threshold's default is the device
# threshold's default as the program shows it (None here: see threshold_dbu_default).
THRESHOLD_DEFAULT = -60
LIMITER_SETTINGS = {
    0: ("Threshold", "int", -600, 0, THRESHOLD_DEFAULT),
    1: ("On", "int", 0, 1, 1),
    2: ("Attack", "int", 0, 1000, 10),
    3: ("Release", "int", 0, 5000, 1000),
    4: ("Hold", "int", 0, 5000, 1000),
    6: ("Ratio", "float", 0.0, 1.0, 1.0),
    9: ("Threshold dBu", "gain", -40.0, 60.0, None),
}

# The program shows a device threshold in dBu as the threshold plus the amplifier offsets of
# object 8 (all 0 at delivery) plus 3 dB from sub-id 90 on (the peak limiters), and derives the
# device threshold back from the dBu value: the two defaults must agree, or the first derivation
# moves the threshold out of its range.
PEAK_DBU_OFFSET = 30


def threshold_dbu_default(sid):
    return THRESHOLD_DEFAULT + (PEAK_DBU_OFFSET if sid >= 90 else 0)


def speaker_setting(add, c, speakers):
    """The adder of the objects of output c that make up a loudspeaker's settings (gain, delay,
    limiters, crossover and equaliser). On a type with a speaker library they carry the speaker
    mark and their channel: speaker files and libraries hold them, a speaker library run writes
    them, and the device keeps them with a speaker."""
    if not speakers:
        return add

    def marked(*args, **kwargs):
        kwargs["mark"] = 4
        kwargs["ch"] = c
        return add(*args, **kwargs)

    return marked


def limiter_object(add, lim, c, s):
    kind = "Peak" if s >= 90 else "RMS"
    setting = LIMITER_SETTINGS.get(s % 10)
    if setting is None:
        add(lim, 10 * c + s, flags=PRESET, name=f"Limiter {c + 1}.{s}")
        return
    what, dtype, low, high, default = setting
    if default is None:
        default = threshold_dbu_default(10 * c + s) / 10
    add(lim, 10 * c + s, dtype=dtype, flags=PRESET, name=f"{kind} Limiter {what} {c + 1}", minimum=low, maximum=high,
        default=default)


def array_elements(family, type_name):
    """The elements of a beam array at delivery, as its handler counts them from the type name:
    the last two characters when the second-to-last is a digit, else the last; VORQ has 8."""
    if family == "VORQ":
        return 8
    digits = type_name[-2:] if len(type_name) >= 3 and type_name[-2].isdigit() else type_name[-1:]
    return int(digits) if digits.isdigit() else 0


# Outputs the beam steering drives at most, across a master and its linked units.
MOST_STEERED_OUTPUTS = 64


def array_outputs(f):
    """The outputs of the largest array a family's master drives: its own and those of every unit
    it links. The steering writes the delay and gain of each (moved to the unit it belongs to), so
    the master describes them all."""
    return min(f["outs"] * (1 + f.get("units", 0)), MOST_STEERED_OUTPUTS)


# The width angles (degrees) a beam of so many elements can form, as the program limits them:
# (fewest elements, narrowest, widest).
BEAM_WIDTH_LIMITS = ((32, 3, 20), (24, 5, 25), (16, 10, 35), (8, 17, 60), (0, 26, 60))


def beam_width_default(elements, preferred=30.0):
    """A beam's width at delivery: 30 degrees where its elements can form it, else the nearest
    width they can."""
    for fewest, narrowest, widest in BEAM_WIDTH_LIMITS:
        if elements >= fewest:
            return min(max(preferred, float(narrowest)), float(widest))
    return preferred


def family_objects(family, speakers, rwb_large, type_name=""):
    f = dict(FAMILIES.get(family, {}))
    lst = ObjectList()
    a = lst.add
    if family == "RWB":
        ins, outs, buses = (24, 12, 8) if rwb_large else (12, 6, 4)
        f.update(ins=ins, outs=outs, clip_ins=ins, lim=28, live=ins + outs, live1=ins + outs, floats=ins, test=8)
    ins, outs, lim = f["ins"], f["outs"], f["lim"]
    beam_text = family in ("Morra", "VORQ")

    # The live status comes first: a 16-output model's output FIR block would reach id 48, and the
    # first object of a key is the one kept.
    # Levels (tenths of a dB, below 0), counts and status bits as the device reports them: any
    # 32-bit word. The readings are mains, currents and temperatures in their units.
    for sid in (100, 101):
        a(48, sid, count=f["live"] if sid == 100 else f["live1"], flags=RO, name=f"Live Values {sid}", **WORD_RANGE)
    for sid in (102, 103):
        a(48, sid, flags=RO, name=f"Status Word {sid}", **WORD_RANGE)
    if family == "RWB":
        # The matrix reports its input compressors' gain reduction (dB) here.
        a(48, 104, dtype="float", count=f["floats"], flags=RO, name="Compressor Reduction", minimum=-20.0,
          maximum=0.0)
    else:
        a(48, 104, dtype="float", count=f["floats"], flags=RO, name="Live Readings", minimum=-1000.0,
          maximum=1000.0)
    # The beam arrays' texts live where a 16-output model's later blocks would reach.
    if beam_text:
        for c in range(2):
            for s in range(10):
                a(100 + c, s, dtype="char", count=16, name=f"Array Name {c + 1}.{s}")
    # Control, identity and library objects.
    a(1, 3, flags=RO, name="Device State")
    a(5, 1, flags=RO, name="Library Version")
    a(5, 4, flags=RO, name="Preset Count", default=PRESETS, copyable=False)
    a(5, 5, flags=RO, name="Speaker Count", default=speakers, copyable=False)
    for k in range(max(outs, 8)):
        a(5, 14 + k, flags=PRESET, mark=4, ch=k, name=f"Speaker {k + 1}", maximum=PRESETS + speakers)
        a(5, 30 + k, name=f"Speaker Store {k + 1}", maximum=PRESETS + speakers)
        a(5, 100 + k, flags=SYS, mark=4, ch=k, name=f"Planned Speaker {k + 1}", maximum=PRESETS + speakers)
    for sid in (9, 10, 11, 12, 13, 21):
        a(5, sid, name=f"Preset Control {sid}", maximum=PRESETS + speakers)
    for sid in (1, 4, 8, 80, 81, 82, 83, 84, 85, 86, 87, 88, 90):
        a(6, sid, flags=RO if sid >= 80 else RW, name=f"Status {sid}")
    for c in range(outs):
        a(6, 10 + c, name=f"Output Mode {c + 1}", maximum=3)
    a(7, 10, count=8, name="Command Word")
    a(7, 22, name="Chain Token")
    a(7, 23, count=6, flags=RO, name="Chain Result")
    for sid in range(70, 75):
        a(7, sid, flags=PRESET, name=f"Packed Selector {sid}", maximum=0x7FFFFFFF)
    # Level setup; the status-reading families poll more of it.
    level_extra = {"Kelo44": (14,), "Kelo24": (14,), "KELO3": (14,), "KELO3JUV": (14, 16, 17, 18)}
    for sid in sorted((1, 2, 3, 10, 12, 13, 15, 19, 100, 101, 102, 110, 111) + level_extra.get(family, ())):
        a(8, sid, name=f"Level Setup {sid}")
    for c in range(outs):
        for k in range(10):
            a(8, 10 * c + 20 + k, name=f"Level {c + 1}.{k}")
    for sid in (6, 7, 8, 9):
        a(9, sid, dtype="char", count=16, name=f"Name {sid}")
    for n in range(1, PRESETS + speakers + 1):
        a(9, 9 + n, dtype="char", count=16, name=f"Library Name {n}")
    first_names = ("Out", "In") if family != "RWB" else ("In", "Out")
    for c in range(outs if family != "RWB" else ins):
        a(9, 200 + c, dtype="string", count=16, name=f"Channel Name {c}", text=f"{first_names[0]} {c + 1}")
    for c in range(ins if family != "RWB" else outs):
        a(9, (210 if family != "RWB" else 224) + c, dtype="string", count=16, name=f"Channel Name {c}",
          text=f"{first_names[1]} {c + 1}")
    if family == "RWB":
        for c in range(buses):
            a(9, 236 + c, dtype="string", count=16, name=f"Bus Name {c + 1}", text=f"Bus {c + 1}")
    a(10, 9, name="Link Mode")
    a(10, 15, name="Answer Mode")
    # Input channels: group slots (the joined group's 4-word id, then the gain, mute and delay
    # terms), gain, mute, delay. Ahead of the outputs' blocks, which reach these ids on the models
    # with more than ten outputs.
    for c in range(max(4, f["clip_ins"])):
        if c == 0:
            a(100, 0, flags=RO, name="Group Slot Count", default=5)
        for j in range(1, 6):
            a(100 + c, j, count=4, flags=SYS, mark=32, name=f"Group Slot {c + 1}.{j}", **WORD_RANGE)
            for base in (10, 20, 30):
                a(100 + c, base + j, flags=SYS, mark=32, name=f"Group Slot {c + 1}.{base + j}")
        a(100 + c, 10, flags=PRESET, **gain(f"Input Gain {c + 1}"))
        a(100 + c, 20, flags=PRESET, name=f"Input Mute {c + 1}", maximum=1)
        a(100 + c, 30, flags=PRESET, name=f"Input Delay {c + 1}", maximum=100000)
    if "beam" in f:
        b = f["beam"]
        # Beam 1 at sub-ids 12 .. 18, beam 2 at 22 .. 28: steering angle, width angle, offset
        # (percent), element count, length (metres), level (tenths of a dB).
        # Each beam's section of the column: its place on the coverage map (metres) and angle
        # offset (degrees), kept consistent by the page's beam object.
        for s0 in (12, 22):
            # At delivery the first beam takes the whole column.
            count = array_elements(family, type_name) if s0 == 12 else 0
            a(b, s0 - 2, dtype="float", flags=PRESET, name=f"Beam Position X {s0 - 2}", minimum=-50.0, maximum=50.0)
            a(b, s0 - 1, dtype="float", flags=PRESET, name=f"Beam Position Y {s0 - 1}", minimum=-50.0, maximum=50.0)
            a(b, s0, dtype="float", flags=PRESET, name=f"Beam Angle {s0}", minimum=-90.0, maximum=90.0)
            a(b, s0 + 1, dtype="float", flags=PRESET, name=f"Beam Width {s0 + 1}", minimum=3.0, maximum=60.0,
              default=beam_width_default(count), copyable=False)
            a(b, s0 + 2, flags=PRESET, name=f"Beam Offset {s0 + 2}", minimum=-100, maximum=100)
            a(b, s0 + 3, dtype="float", flags=PRESET, name=f"Beam Angle Offset {s0 + 3}", minimum=-90.0,
              maximum=90.0)
            spacing = 0.1 if family == "KELO3JUV" else 0.1075
            a(b, s0 + 4, flags=PRESET, name=f"Beam Elements {s0 + 4}", maximum=64, default=count, copyable=False)
            a(b, s0 + 5, dtype="float", flags=PRESET, name=f"Beam Length {s0 + 5}", minimum=0.0, maximum=10.0,
              default=round(count * spacing, 4), copyable=False)
            a(b, s0 + 6, dtype="gain", flags=PRESET, name=f"Beam Level {s0 + 6}", minimum=-100.0, maximum=15.0,
              default=0.0)
        # The coverage map's extent (metres) and the frequency it is drawn for (Hz).
        a(b, 100, dtype="float", flags=PRESET, name="Map Width", minimum=1.0, maximum=100.0, default=30.0)
        a(b, 101, dtype="float", flags=PRESET, name="Map Depth", minimum=1.0, maximum=100.0, default=20.0)
        a(b, 102, flags=PRESET, name="Map Frequency", minimum=100, maximum=16000, default=2000)

    if family in ("KELO3JUV", "Morra", "VORQ"):
        elements = array_elements(family, type_name)
        for sid in (1, 2, 10, 11, 20, 21):
            a(15, sid, name=f"Array {sid}", maximum=64, default=elements if sid in (11, 21) else None,
              copyable=sid not in (11, 21))
        # The column's place: height of its bottom and distance (millimetres), and its tilt.
        a(15, 12, flags=PRESET, name="Array Height", maximum=20000, default=2500)
        a(15, 13, flags=PRESET, name="Array Distance", maximum=20000)
        a(15, 14, dtype="float", flags=PRESET, name="Array Tilt", minimum=-45.0, maximum=45.0)
    else:
        for sid in (1, 2, 11):
            a(15, sid, name=f"Unit {sid}")
    a(18, 1, name="Update Mute", maximum=1)
    a(20, 5, name="Input Mode")
    a(21, 39, count=f["test"], flags=RO, name="Speaker Test")
    # The front-panel display's logo.
    logo = logo_words()
    a(12, 10, count=len(logo), name="Front Panel Logo", values=logo, **WORD_RANGE)
    if family != "RWB" and "beam" not in f and ins >= 2:
        # Where each output takes its signal from: the first two inputs, by the bits of a mux word.
        for k in range(outs):
            a(33, 10 + k, flags=PRESET, name=f"Output Source {k + 1}", maximum=ROUTE_IN1 + ROUTE_IN2,
              default=output_source(k), copyable=False)
    mutes = list(range(10, 14)) + [14 + c for c in range(outs)]
    if "beam" in f:
        mutes += [14 + k for k in range(outs, array_outputs(f))]
    if family == "RWB":
        mutes = [10 + c for c in range(ins)] + [40 + c for c in range(outs)]
        for c in range(ins):
            a(20, 10 + 4 * c, flags=PRESET, name=f"Mic Gain {c + 1}", maximum=60)
            a(28, 10 + c, flags=PRESET, **gain(f"Input Gain {c + 1}"))
            a(35, 10 + c, flags=PRESET, name=f"Input Mode {c + 1}", maximum=3)
            a(24, 10 + c, flags=PRESET, name=f"Input Delay {c + 1}", maximum=100000)
            for p in range(8):
                a(29, p + 10 * c, flags=PRESET, name=f"Input Compressor {c + 1}.{p}")
            # The compressor's gain reduction (dB), which the program takes from the live readings.
            a(29, 8 + 10 * c, flags=PRESET, name=f"Input Compressor {c + 1}.8", minimum=-20, maximum=0)
        for c in range(buses):
            a(27, 10 + c, flags=PRESET, **gain(f"Bus Gain {c + 1}"))
            equaliser(a, 75 + c, 10, f"Bus EQ {c + 1}")
        for c in range(outs):
            a(24, 100 + c, flags=PRESET, name=f"Output Delay {c + 1}", maximum=100000)
            a(26, 10 + c, flags=PRESET, **gain(f"Output Gain {c + 1}"))
            for p in range(9):
                a(37, p + 10 * c, flags=PRESET, name=f"Output Compressor {c + 1}.{p}")
            equaliser(a, 85 + c, 4, f"Output EQ {c + 1}")
        for c in range(ins):
            equaliser(a, 50 + c, 4, f"Input EQ {c + 1}")
        a(6, 8, name="Phantom Power")
    for sid in mutes:
        a(22, sid, flags=PRESET, name=f"Mute {sid}", maximum=1)
    a(23, 10, name="Stream Mode")
    a(23, 11, name="Stream Enable")
    a(24, 1, flags=RO, name="Input Delay Range", default=100000)
    a(24, 2, flags=RO, name="Output Delay Range", default=100000)
    if family != "RWB":
        for c in range(4):
            a(24, 10 + c, flags=PRESET, name=f"Input Delay {c + 1}", maximum=100000)
        for c in range(outs):
            spk = speaker_setting(a, c, speakers)
            spk(24, 14 + c, flags=PRESET, name=f"Output Delay {c + 1}", maximum=100000)
            a(24, 30 + c, flags=PRESET, name=f"Output Delay Offset {c + 1}", maximum=100000)
            spk(26, 10 * c + 10, flags=PRESET, **(element_gain if "beam" in f else gain)(f"Output Gain {c + 1}"))
            a(26, 10 * c + 11, flags=PRESET, name=f"Output Phase {c + 1}", maximum=1)
            for s in list(range(10, 20)) + list(range(90, 100)):
                limiter_object(spk, lim, c, s)
            crossover(spk, c)
            equaliser(spk, 80 + c, 10, f"Output EQ {c + 1}")
            for s in range(1, 18):
                if s == 8:
                    # The output stage's temperature, decoded from the live readings.
                    a(90 + c, s, flags=RO, name=f"Output Temperature {c + 1}", maximum=150)
                else:
                    a(90 + c, s, flags=PRESET, name=f"Dynamic EQ {c + 1}.{s}")
            # Written in full: a copy would take the default, not the first tap.
            a(40 + c, 100, dtype="float", count=FIR_TAP_COUNT, flags=PRESET, name=f"Output FIR {c + 1}",
              values=FIR_PASS, copyable=False, **FIR_TAPS)
            if c < FIR_CHANNELS:
                a(40 + c, 101, dtype="float", count=FIR_POINTS, name=f"Output FIR Response {c + 1}", minimum=0.0,
                  maximum=10.0, default=1.0)
        if "beam" in f:
            # The outputs of the linked units, numbered on from the master's own.
            for k in range(outs, array_outputs(f)):
                a(24, 14 + k, flags=PRESET, name=f"Element Delay {k + 1}", maximum=100000)
                a(26, 10 * k + 10, flags=PRESET, **element_gain(f"Element Gain {k + 1}"))
        for d in range(2):
            a(25, 10 * (d + 1), name=f"Load {d + 1}")
        for c in range(f["clip_ins"]):
            equaliser(a, 50 + c, 15, f"Input EQ {c + 1}")
            a(70 + c, 100, dtype="float", count=FIR_TAP_COUNT, flags=PRESET, name=f"Input FIR {c + 1}",
              values=FIR_PASS, copyable=False, **FIR_TAPS)
    for c in range(outs):
        a(34, 10 + c, dtype="char", count=4, flags=PRESET, name=f"Output Sum {c + 1}")
    # The place of the device's tile in the rack designer: left and top in millimetres, the
    # tile's lock and caption flags and two spare words, kept on the device and in system files.
    a(16, 1, count=4, flags=("readable", "writeable", "sysparam"), name="Designer Place", **WORD_RANGE)
    # The group table: one 30-word entry per group the device belongs to, kept on the device so
    # that a system's groups can be rebuilt from its devices. Only the families that take part in
    # groups carry it.
    entries = GROUP_TABLE_ENTRIES.get(family, 0)
    if entries:
        a(16, 2, flags=RO + ("sysparam",), mark=32, name="Group Table Count", default=entries)
        for i in range(entries):
            a(16, 10 + i, count=30, flags=SYS, mark=32, name=f"Group Table {i}", **WORD_RANGE)
    # Program-side objects of the pages and the handler.
    a(60000, 255, flags=VIRT, name="Identify")
    a(60001, 15, dtype="char", count=16, flags=VIRT, name="Shown Name")
    # The last preset (60001, 20) goes into the system file with the preset parameters.
    a(60001, 20, flags=VIRT + ("preset",), name="Last Preset")
    for sid in (21, 30, 40, 41, 43, 60, 100, 110):
        a(60001, sid, flags=VIRT, name=f"Handler {sid}")
    # The preset name entry field and the name of the last preset.
    for sid in (22, 28):
        a(60001, sid, dtype="char", count=16, flags=VIRT, name=f"Preset Name {sid}")
    a(60001, 45, dtype="char", count=32, flags=VIRT, name="Shown Address")
    for sid in list(range(120, 128)) + list(range(140, 148)):
        a(60001, sid, flags=VIRT, name=f"Preset Command {sid}")
    for i in range(16):
        a(60006, 100 + i, flags=VIRT, name=f"Speaker Test State {i + 1}")
        a(60006, 200 + i, flags=VIRT, name=f"Speaker Test Result {i + 1}")
    for sid in (10, 20, 21, 22, 23, 24, 25, 26):
        a(60007, sid, flags=VIRT, name=f"Status Lamp {sid}", maximum=1)
    for sid in (7, 8):
        a(61001, sid, count=4, flags=VIRT, name=f"Selection {sid}")
    for c in range(4):
        a(61001, 12 + 10 * c, flags=VIRT, name=f"Input Reset {c + 1}")
    for c in range(outs):
        for op in range(3):
            a(61002, 10 + 10 * c + op, flags=VIRT, name=f"Output Command {c + 1}.{op}")
        for id_ in (61010, 61011, 61012):
            a(id_, 12 + 10 * c, flags=VIRT, name=f"Block Reset {id_}.{c + 1}")
    a(61003, 10, flags=VIRT, name="Link A", maximum=1)
    a(61003, 11, flags=VIRT, name="Link B", maximum=1)
    live_ins = ins if family == "RWB" else 8
    # Levels in dB of full scale, and the lamps of the status words.
    meter = dict(dtype="gain", flags=VIRT, minimum=-60.0, maximum=0.0, default=-60.0)
    for k in range(max(live_ins, 8)):
        a(61004, k, name=f"Input Meter {k + 1}", **meter)
    for k in range(max(outs, 8)):
        a(61004, 100 + k, name=f"Output Meter {k + 1}", **meter)
    for k in range(8):
        a(61004, 200 + k, flags=VIRT, name=f"Clip {k + 1}", maximum=1)
        a(61004, 300 + k, flags=VIRT, name=f"Limit {k + 1}", maximum=1)
    # An amplifier's output voltage and current levels (dB below full output), its output power in
    # dBW and a load figure, derived from the paired levels.
    amplifier = {400: (-60, 0), 420: (-60, 0), 440: (-30, 40), 460: (0, 1)}
    for k in range(4):
        for base, (low, high) in amplifier.items():
            a(61004, base + k, flags=VIRT, name=f"Amplifier Meter {base + k}", minimum=low, maximum=high)
    for base in (10, 100, 200, 300):
        for k in range(4):
            a(61005, base + k, flags=VIRT, name=f"Status Bit {base + k}", maximum=1)
    a(61007, 10, flags=VIRT, name="Protect Lamp", maximum=1)
    for c in range(max(outs, 8)):
        a(61006, 10 + c, flags=VIRT, name=f"Speaker Choice {c + 1}")
        a(61006, 100 + c, dtype="char", count=16, flags=VIRT, name=f"Speaker Shown {c + 1}")
        a(61006, 200 + c, flags=VIRT, name=f"Speaker State {c + 1}")
    # Selectors; the packed-selector families also unpack into 19, 20, 24 and 25.
    selector_extra = (19, 20, 24, 25) if family in ("Kelo44", "Kelo24", "KELO3") else ()
    for sid in sorted((14, 15, 16, 17, 18, 21, 22, 23, 26, 100, 101, 102) + selector_extra):
        a(61008, sid, flags=VIRT, name=f"Selector {sid}")
    for c in range(max(outs, 2)):
        for k in (0, 1, 2, 3, 9):
            # Levels in dBu and device units, voltages and powers that the program derives from
            # the device's levels and amplifier offsets: any word.
            a(61034, 10 * c + 10 + k, flags=VIRT, name=f"Level {c + 1}.{k}", **WORD_RANGE)
            a(61034, 10 * c + 90 + k, flags=VIRT, name=f"Level Limit {c + 1}.{k}", **WORD_RANGE)
    a(62001, 10, flags=VIRT, name="Command Word")
    # The channel the processing tabs of the device page show.
    a(60001, 50, flags=VIRT, name="Shown Channel", minimum=1, maximum=max(ins, outs, 1), default=1)
    for k, text in enumerate(CAPTIONS):
        a(CAPTION_ID, k + 1, dtype="string", count=16, flags=VIRT, name=f"Caption {k + 1}", text=text)
    return lst


def list_xml(type_, family, name, comment, speakers):
    lst = family_objects(family, speakers, name == "RWB200", name)
    return (f"\t<objectlist>\n\t\t<desc>Parameter description</desc>\n\t\t<head>\n\t\t\t<deviceinfo>\n"
            f"\t\t\t\t<type>{type_}</type>\n\t\t\t\t<name>{name}</name>\n\t\t\t\t<swrev>2.0.0</swrev>\n"
            f"\t\t\t\t<hwrev>A</hwrev>\n\t\t\t\t<guityp>{family.upper()}</guityp>\n\t\t\t\t<uid>{9000 + type_}</uid>\n"
            f"\t\t\t\t<usermode>User</usermode>\n\t\t\t</deviceinfo>\n\t\t\t<version>1.0</version>\n"
            f"\t\t\t<author>Nordvik Audio Systems</author>\n\t\t\t<comment>{comment}</comment>\n\t\t</head>\n"
            f"\t\t<body>\n{lst.text()}\t\t</body>\n\t</objectlist>\n")


def block():
    lists = "".join(list_xml(t, *TYPES[t]) for t in sorted(TYPES))
    return f"\t{BEGIN}\n{lists}\t{END}\n"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--micon":
        with open(sys.argv[2], "w", encoding="ascii", newline="") as f:
            f.write(micon_text())
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--update":
        path = sys.argv[2]
        text = open(path, encoding="utf-8").read()
        if BEGIN in text:
            start = text.index("\t" + BEGIN)
            end = text.index(END) + len(END) + 1
            text = text[:start] + block() + text[end:]
        else:
            at = text.rindex("</root>")
            text = text[:at] + block() + text[at:]
        open(path, "w", encoding="utf-8").write(text)
        return
    sys.stdout.write(block())


if __name__ == "__main__":
    main()

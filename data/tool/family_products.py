#!/usr/bin/env python3
"""Gives every model device type of our fictional product line a product record in
productname2.xml and its device and monitor pages in #GUI, made from the product of the same
family that is already there (its pages bind the same objects). A type that already has a
product is left alone, so the tool can run again after the family products change.

    data/tool/family_products.py data
"""

import os
import re
import sys

# type: (type name, name shown in the product table, type whose product and pages are the model)
TYPES = {
    101: ("NV-Z6", "Six-zone mixer, no speaker library", 102),
    104: ("NV-P24SL", "Two-channel speaker processor, light", 111),
    105: ("NV-P24SM", "Two-channel speaker processor, mobile", 111),
    108: ("NV-K3-4L", "Three-way amplifier, long throw", 107),
    109: ("NV-K3-4", "Three-way amplifier, no speaker library", 107),
    112: ("NV-P24", "24-channel processor, no speaker library", 114),
    113: ("NV-K3-4X", "Three-way amplifier, extended", 107),
    117: ("NV-K3-4T", "Three-way amplifier, touring", 107),
    118: ("NV-P24M", "24-channel processor, mobile", 114),
    119: ("NV-RW100", "Wall panel, small", 116),
    121: ("NV-P44L", "Four-in four-out processor, light", 120),
    122: ("NV-K3-4R", "Three-way amplifier, rack", 107),
    123: ("NV-K8", "Eight-channel amplifier, no speaker library", 124),
    126: ("NV-P24R", "24-channel processor, rack", 114),
}

FIRST_UID = 124


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def products(table):
    return {int(m.group(2)): m.group(0) for m in
            re.finditer(r"\t<Product>\r\n\t\t<ProductName>([^<]*)</ProductName>.*?<Type value=\"(\d+)\"/>.*?"
                        r"</Product>\r\n", table, re.S)}


def page_name(record, tag):
    return re.search(rf"<{tag}>\r\n\t\t\t<Name>([^<]*)</Name>", record).group(1)


def new_page(text, type_, uid, name, shown):
    text = re.sub(r"<type>\d+</type>", f"<type>{type_}</type>", text, count=1)
    text = re.sub(r"<uid>\d+</uid>", f"<uid>{uid}</uid>", text, count=1)
    text = re.sub(r"<name>[^<]*</name>", f"<name>{name}</name>", text, count=1)
    return re.sub(r"<comment>(Device page|Monitor tile) of [^<]*</comment>",
                  lambda m: f"<comment>{m.group(1)} of the {shown[0].lower() + shown[1:]}</comment>", text,
                  count=1)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    table_path = os.path.join(folder, "productname2.xml")
    table = read(table_path)
    known = products(table)
    added = ""
    for offset, type_ in enumerate(sorted(TYPES)):
        if type_ in known:
            continue
        name, shown, model = TYPES[type_]
        record = known[model]
        model_name = re.search(r"<ProductName>([^<]*)</ProductName>", record).group(1)
        base = name.lower().replace(".", "_")
        for kind, tag in (("dev", "UserDevGUI"), ("mon", "UserMonGUI")):
            source = os.path.join(folder, "#GUI", page_name(record, tag) + ".xml")
            target = os.path.join(folder, "#GUI", f"{base}_{kind}.xml")
            uid = FIRST_UID + 2 * offset + (kind == "mon")
            write(target, new_page(read(source), type_, uid, name, shown))
        old_dev, old_mon = page_name(record, "UserDevGUI"), page_name(record, "UserMonGUI")
        record = record.replace(f"<Name>{old_dev}</Name>", f"<Name>{base}_dev</Name>")
        record = record.replace(f"<Name>{old_mon}</Name>", f"<Name>{base}_mon</Name>")
        record = record.replace(f"<ProductName>{model_name}</ProductName>", f"<ProductName>{name}</ProductName>")
        record = record.replace(f"<DSPModuleName>{model_name}</DSPModuleName>", f"<DSPModuleName>{name}</DSPModuleName>")
        record = record.replace(f"<TypeName>{model_name}</TypeName>", f"<TypeName>{name}</TypeName>")
        record = re.sub(r"<Type value=\"\d+\"/>", f"<Type value=\"{type_}\"/>", record)
        record = re.sub(r"<ControlType>FAMILY\d+</ControlType>", f"<ControlType>FAMILY{type_}</ControlType>", record)
        record = re.sub(r"\t\t\t<Name>[^<]*</Name>\r\n\t\t\t<SpeakerTyp>",
                        f"\t\t\t<Name>{shown}</Name>\r\n\t\t\t<SpeakerTyp>", record)
        added += record
    at = table.rindex("</ProductList>")
    write(table_path, table[:at] + added + table[at:])


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reads a compiled Windows resource file (.res) back and checks what the executable will carry:
the application icon group, the version record and the manifest, and nothing else.

  check_windows_resources.py FILE.res

Exits 0 when every check holds; otherwise prints each failed check and exits 1.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

from checks import check, png_header, report

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
LANG_EN_US = 1033
ICON_GROUP_ID = 32512
ICON_ORDER = [32, 16, 24, 48, 64, 256]
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"

def align4(pos):
    return (pos + 3) & ~3


def read_name(data, pos):
    """A resource type or name: 0xFFFF plus a 16-bit ordinal, or a NUL-terminated UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_resources(data):
    """Yields (type, name, language, payload) for every entry of a .res file."""
    pos = 0
    while pos + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, pos)
        kind, name_pos = read_name(data, pos + 8)
        name, after_name = read_name(data, name_pos)
        (language,) = struct.unpack_from("<H", data, align4(after_name) + 6)
        payload = data[pos + header_size : pos + header_size + data_size]
        # The file opens with an empty entry that only marks it as 32-bit.
        if not (data_size == 0 and kind == 0 and name == 0):
            yield kind, name, language, payload
        pos = align4(pos + header_size + data_size)


def check_icon_group(resources):
    groups = [r for r in resources if r[0] == RT_GROUP_ICON]
    if not check(len(groups) == 1, f"want one icon group, found {len(groups)}"):
        return
    _, name, language, payload = groups[0]
    check(name == ICON_GROUP_ID, f"icon group id is {name!r}, want {ICON_GROUP_ID}")
    check(language == LANG_EN_US, f"icon group language is {language}, want {LANG_EN_US}")
    reserved, kind, count = struct.unpack_from("<HHH", payload, 0)
    check((reserved, kind) == (0, 1), f"icon group header is ({reserved}, {kind}), want (0, 1)")
    icons = {r[1]: r for r in resources if r[0] == RT_ICON}
    check(len(icons) == count, f"{len(icons)} icon images for {count} group entries")
    sizes = []
    for index in range(count):
        width, height, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", payload, 6 + 14 * index)
        sizes.append(width or 256)
        where = f"icon entry {index}"
        check(width == height, f"{where}: {width}x{height} is not square")
        check((planes, bits) == (1, 32), f"{where}: planes {planes}, bit count {bits}, want 1 and 32")
        if not check(icon_id in icons, f"{where}: image {icon_id} is missing"):
            continue
        _, _, image_language, image = icons[icon_id]
        check(image_language == LANG_EN_US, f"{where}: image language {image_language}, want {LANG_EN_US}")
        check(size == len(image), f"{where}: directory says {size} bytes, image has {len(image)}")
        header = png_header(image)
        if not check(header is not None, f"{where}: image is not a PNG stream"):
            continue
        png_width, png_height, depth, colour = header
        check((png_width, png_height) == (width or 256, height or 256),
              f"{where}: PNG is {png_width}x{png_height}, directory says {width}x{height} (0 means 256)")
        check((depth, colour) == (8, 6), f"{where}: PNG depth {depth} colour type {colour}, want 8-bit RGBA (6)")
    check(sizes == ICON_ORDER, f"icon sizes in group order are {sizes}, want {ICON_ORDER}")


def read_version_block(data, pos):
    """One node of the version tree: (key, value bytes, children, end position)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    key_end = pos + 6
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[pos + 6 : key_end].decode("utf-16-le")
    value_pos = align4(key_end + 2)
    # Text values count UTF-16 units, binary values count bytes.
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_pos : value_pos + value_size]
    children = []
    child_pos = align4(value_pos + value_size)
    while child_pos < end:
        child = read_version_block(data, child_pos)
        children.append(child)
        child_pos = align4(child[3])
    return key, value, children, end


def single_resource(resources, kind, what):
    """The payload of the one resource of `kind`, checked to have id 1 and US English; None when
    there is not exactly one."""
    found = [r for r in resources if r[0] == kind]
    if not check(len(found) == 1, f"want one {what}, found {len(found)}"):
        return None
    _, name, language, payload = found[0]
    check(name == 1, f"{what} id is {name!r}, want 1")
    check(language == LANG_EN_US, f"{what} language is {language}, want {LANG_EN_US}")
    return payload


def check_version_record(resources):
    payload = single_resource(resources, RT_VERSION, "version record")
    if payload is None:
        return
    key, fixed, children, _ = read_version_block(payload, 0)
    check(key == "VS_VERSION_INFO", f"version root key is {key!r}")
    if not check(len(fixed) == 52, f"fixed file info is {len(fixed)} bytes, want 52"):
        return
    (signature, _, file_ms, file_ls, product_ms, product_ls,
     flags_mask, flags, file_os, file_type, file_subtype, _, _) = struct.unpack("<13I", fixed)
    check(signature == VS_FIXEDFILEINFO_SIGNATURE, f"fixed file info signature {signature:#x}")
    version_1_0_1_0 = (0x00010000, 0x00010000)
    check((file_ms, file_ls) == version_1_0_1_0, f"file version {file_ms:#010x} {file_ls:#010x}, want 1.0.1.0")
    check((product_ms, product_ls) == version_1_0_1_0,
          f"product version {product_ms:#010x} {product_ls:#010x}, want 1.0.1.0")
    check(flags_mask == 0x3F, f"file flags mask {flags_mask:#x}, want 0x3f")
    check(flags == 0, f"file flags {flags:#x}, want 0")
    check(file_os == 0x40004, f"file OS {file_os:#x}, want 0x40004")
    check(file_type == 1, f"file type {file_type}, want 1")
    check(file_subtype == 0, f"file subtype {file_subtype}, want 0")

    blocks = {child[0]: child for child in children}
    check(sorted(blocks) == ["StringFileInfo", "VarFileInfo"], f"version blocks are {sorted(blocks)}")
    if "StringFileInfo" in blocks:
        tables = blocks["StringFileInfo"][2]
        check([t[0] for t in tables] == ["000004b0"], f"string tables are {[t[0] for t in tables]}, want ['000004b0']")
        strings = {entry[0]: entry[1].decode("utf-16-le").rstrip("\0") for table in tables for entry in table[2]}
        want = {"FileVersion": "1.0.1", "ProductVersion": "1.0.1", "ProductName": "Quenlo",
                "FileDescription": "Quenlo", "CompanyName": "Tolvane"}
        check(strings == want, f"version strings are {strings}, want {want}")
    if "VarFileInfo" in blocks:
        variables = {var[0]: var[1] for var in blocks["VarFileInfo"][2]}
        check(variables == {"Translation": struct.pack("<HH", 0x0000, 0x04B0)},
              f"VarFileInfo is {variables}, want Translation 0x0000 0x04b0")


def element_shape(element):
    """Tag, attributes and children of an element, ignoring whitespace between elements."""
    check((element.text or "").strip() == "", f"unexpected text in <{element.tag}>")
    return element.tag, element.attrib, [element_shape(child) for child in element]


def check_manifest(resources):
    payload = single_resource(resources, RT_MANIFEST, "manifest")
    if payload is None:
        return
    try:
        root = ElementTree.fromstring(payload)
    except ElementTree.ParseError as error:
        check(False, f"manifest is not well-formed XML: {error}")
        return
    want = (f"{ASM_V1}assembly", {"manifestVersion": "1.0"}, [
        (f"{ASM_V1}dependency", {}, [
            (f"{ASM_V1}dependentAssembly", {}, [
                (f"{ASM_V1}assemblyIdentity", {
                    "type": "win32",
                    "name": "Microsoft.Windows.Common-Controls",
                    "version": "6.0.0.0",
                    "processorArchitecture": "*",
                    "publicKeyToken": "6595b64144ccf1df",
                    "language": "*",
                }, []),
            ]),
        ]),
    ])
    got = element_shape(root)
    check(got == want, f"manifest content is\n  {got}\nwant\n  {want}")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as source:
        resources = list(read_resources(source.read()))
    kinds = sorted({r[0] for r in resources})
    check(kinds == [RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST],
          f"resource types are {kinds}, want only icons, icon group, version record and manifest")
    check_icon_group(resources)
    check_version_record(resources)
    check_manifest(resources)
    return report(f"{len(resources)} resources read from {argv[1]}")


if __name__ == "__main__":
    sys.exit(main(sys.argv))

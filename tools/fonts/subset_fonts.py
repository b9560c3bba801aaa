#!/usr/bin/python3
"""Writes the shipped fonts: Debian's Noto fonts cut down to the characters the game shows.

Inputs:
  tools/fonts/charset.txt               fixed ranges per output font
  assets/text/charset_sources/*.txt     the game's texts, one per line, tagged by language
  game/ and scenes/                     string literals of the game's code and scene data
Outputs (in --out, default assets/fonts/):
  one subset font per entry of FONTS that receives characters, and fonts.txt, the face chain
  the engine loads (first face with a glyph wins; a lang= tag prefers that face for text of
  that language).

Needs python3-fonttools (Debian). Output is deterministic: same inputs, same bytes.
Exit status 1 when a text uses a character that no source font has.
"""
import argparse
import os
import re
import sys
import unicodedata

try:
    from fontTools import subset
    from fontTools.ttLib import TTCollection, TTFont
except ImportError:
    sys.exit("subset_fonts: fontTools is missing; install Debian's python3-fonttools "
             "and run this script with /usr/bin/python3")

NOTO_CORE = "/usr/share/fonts/truetype/noto"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"

# The face chain, in the order the engine tries them. `face` picks a face of a collection by
# its full name, so a reordered collection cannot silently swap the regional glyphs.
FONTS = [
    dict(id="sans", src=os.path.join(NOTO_CORE, "NotoSans-Regular.ttf"),
         out="NotoSans-Subset.ttf", lang=""),
    dict(id="arabic", src=os.path.join(NOTO_CORE, "NotoSansArabic-Regular.ttf"),
         out="NotoSansArabic-Subset.ttf", lang="ar"),
    dict(id="cjk-sc", src=NOTO_CJK, face="Noto Sans CJK SC", out="NotoSansCJKsc-Subset.otf",
         lang="zh", also=["cjk"]),
    dict(id="cjk-jp", src=NOTO_CJK, face="Noto Sans CJK JP", out="NotoSansCJKjp-Subset.otf",
         lang="ja", also=["cjk", "cjk-ja"]),
    # Written only when some text uses Hangul.
    dict(id="cjk-kr", src=NOTO_CJK, face="Noto Sans CJK KR", out="NotoSansCJKkr-Subset.otf",
         lang="ko", also=["cjk"], only_if_text=True),
]

LANGS = {"en", "ru", "es", "fr", "zh", "ar", "pt", "tr", "ja", "de", "ko"}
SCAN_DIRS = ["game", "scenes"]
SCAN_EXTS = {".h", ".hpp", ".cpp", ".cc", ".json"}


def is_han(c):
    o = ord(c)
    return (0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0xF900 <= o <= 0xFAFF
            or 0x20000 <= o <= 0x2FA1F)


def is_kana(c):
    return 0x3040 <= ord(c) <= 0x30FF or 0x31F0 <= ord(c) <= 0x31FF or 0xFF66 <= ord(c) <= 0xFF9F


def is_hangul(c):
    o = ord(c)
    return 0xAC00 <= o <= 0xD7A3 or 0x1100 <= o <= 0x11FF or 0x3130 <= o <= 0x318F


def read_charset(path):
    """Returns {section: set of code points}."""
    sections = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.fullmatch(r"\[([a-z0-9-]+)\]", line)
            if m:
                current = sections.setdefault(m.group(1), set())
                continue
            m = re.match(r"U\+([0-9A-Fa-f]{4,6})(?:-([0-9A-Fa-f]{4,6}))?(\s|$)", line)
            if not m or current is None:
                sys.exit(f"{path}:{n}: expected [section] or U+XXXX[-YYYY], got {raw.strip()!r}")
            lo = int(m.group(1), 16)
            hi = int(m.group(2), 16) if m.group(2) else lo
            if hi < lo or hi > 0x10FFFF:
                sys.exit(f"{path}:{n}: bad range {m.group(0).strip()}")
            current.update(range(lo, hi + 1))
    return sections


def source_texts(root):
    """Yields (origin, language, text) for every line of the charset sources."""
    folder = os.path.join(root, "assets", "text", "charset_sources")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        parts = name.split(".")
        lang = parts[-2] if len(parts) >= 3 else ""
        if lang not in LANGS:
            sys.exit(f"{folder}/{name}: file name must be <topic>.<language>.txt with language "
                     f"one of {' '.join(sorted(LANGS))}")
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.rstrip("\r\n")
                if line and not line.startswith("#"):
                    yield f"{name}:{n}", lang, line


def cpp_string_literals(text):
    """Yields (line number, contents) of the string literals of C++ source, comments skipped."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == "R" and i + 1 < n and text[i + 1] == '"':
            m = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            if not m:
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            start = i + m.end()
            j = text.find(end, start)
            j = n if j < 0 else j
            yield line, text[start:j]
            line += text.count("\n", i, j)
            i = j + len(end)
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            yield line, text[i + 1:j]
            i = j + 1
        else:
            i += 1


def scanned_texts(root):
    """Yields (origin, '', text) for string literals and JSON strings with non-ASCII text."""
    for d in SCAN_DIRS:
        base = os.path.join(root, d)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if os.path.splitext(name)[1] not in SCAN_EXTS:
                    continue
                path = os.path.join(dirpath, name)
                try:
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                except UnicodeDecodeError:
                    print(f"subset_fonts: warning: {path} is not UTF-8, skipped", file=sys.stderr)
                    continue
                # JSON strings follow the same quoting as C++ for this purpose.
                for n, s in cpp_string_literals(text):
                    if any(ord(ch) > 127 for ch in s):
                        yield f"{os.path.relpath(path, root)}:{n}", "", s


def open_source(font):
    """Returns (TTFont, face number) of a font entry."""
    if "face" not in font:
        return TTFont(font["src"], lazy=True), 0
    coll = TTCollection(font["src"], lazy=True)
    for i, f in enumerate(coll.fonts):
        if f["name"].getDebugName(4) == font["face"]:
            return f, i
    sys.exit(f"subset_fonts: no face named {font['face']!r} in {font['src']}")


def route(texts, fonts, cmaps, wanted):
    """Adds every character of the texts to the font that will show it. Returns the failures."""
    by_id = {f["id"]: f for f in fonts}
    failures = []
    for origin, lang, text in texts:
        line_lang = lang
        if not line_lang:
            if any(is_kana(c) for c in text):
                line_lang = "ja"
            elif any(is_hangul(c) for c in text):
                line_lang = "ko"
        for c in text:
            o = ord(c)
            if o < 0x20 or unicodedata.category(c) in ("Cc", "Cf", "Zl", "Zp"):
                continue
            # Han characters go to the face of the text's language even when another
            # regional face has them already: the shapes differ between the regions.
            if is_han(c) or is_kana(c) or is_hangul(c):
                target = {"ja": "cjk-jp", "ko": "cjk-kr"}.get(line_lang, "cjk-sc")
                if is_kana(c):
                    target = "cjk-jp"
                elif is_hangul(c):
                    target = "cjk-kr"
                if o in cmaps[target]:
                    wanted[target].add(o)
                    continue
            if any(o in wanted[f["id"]] for f in fonts):
                continue
            placed = False
            for f in fonts:
                if o in cmaps[f["id"]]:
                    wanted[f["id"]].add(o)
                    placed = True
                    break
            if not placed and by_id:
                failures.append(f"{origin}: no font has U+{o:04X} {c!r}")
    return failures


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root_default = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=root_default, help="repository root")
    ap.add_argument("--charset", default=os.path.join(here, "charset.txt"))
    ap.add_argument("--out", help="output folder (default <root>/assets/fonts)")
    args = ap.parse_args()
    out_dir = args.out or os.path.join(args.root, "assets", "fonts")
    os.makedirs(out_dir, exist_ok=True)

    sections = read_charset(args.charset)
    known = {f["id"] for f in FONTS} | {s for f in FONTS for s in f.get("also", [])}
    for s in sections:
        if s not in known:
            sys.exit(f"{args.charset}: section [{s}] names no output font")

    sources, cmaps = {}, {}
    for f in FONTS:
        if not os.path.exists(f["src"]):
            sys.exit(f"subset_fonts: {f['src']} is missing; install fonts-noto-core and "
                     "fonts-noto-cjk")
        font, number = open_source(f)
        sources[f["id"]] = number
        cmaps[f["id"]] = set(font.getBestCmap())

    wanted = {}
    for f in FONTS:
        ranges = set(sections.get(f["id"], set()))
        for s in f.get("also", []):
            ranges |= sections.get(s, set())
        wanted[f["id"]] = ranges & cmaps[f["id"]]
    fixed = {k: set(v) for k, v in wanted.items()}

    source_failures = route(list(source_texts(args.root)), FONTS, cmaps, wanted)
    code_failures = route(list(scanned_texts(args.root)), FONTS, cmaps, wanted)
    for msg in code_failures:
        print(f"subset_fonts: warning: {msg}", file=sys.stderr)
    if source_failures:
        for msg in source_failures:
            print(f"subset_fonts: error: {msg}", file=sys.stderr)
        return 1

    manifest = ["# Face chain of the shipped fonts, written by tools/fonts/subset_fonts.py.",
                "# <file> [face=N] [lang=TAG]; the first face with a glyph wins, a lang tag",
                "# is preferred for text of that language."]
    total = 0
    written = set()
    for f in FONTS:
        chars = wanted[f["id"]]
        if f.get("only_if_text") and chars == fixed[f["id"]]:
            continue
        opts = subset.Options()
        # No shaping engine reads the layout tables: Arabic arrives as presentation forms,
        # each with its own cmap entry, so GSUB/GPOS only cost bytes.
        opts.layout_features = []
        opts.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "JSTF", "DSIG", "vhea", "vmtx",
                             "VORG"]
        opts.notdef_outline = True
        opts.glyph_names = False
        opts.font_number = sources[f["id"]]
        font = subset.load_font(f["src"], opts)
        sub = subset.Subsetter(opts)
        sub.populate(unicodes=sorted(chars))
        sub.subset(font)
        path = os.path.join(out_dir, f["out"])
        subset.save_font(font, path, opts)
        font.close()
        size = os.path.getsize(path)
        total += size
        written.add(f["out"])
        line = f["out"] + (f" lang={f['lang']}" if f["lang"] else "")
        manifest.append(line)
        print(f"subset_fonts: {f['out']}: {len(chars)} characters, {size / 1024:.1f} KiB")
    with open(os.path.join(out_dir, "fonts.txt"), "w", encoding="utf-8") as m:
        m.write("\n".join(manifest) + "\n")
    for f in FONTS:
        stale = os.path.join(out_dir, f["out"])
        if f["out"] not in written and os.path.exists(stale):
            os.remove(stale)
    print(f"subset_fonts: total {total / 1024:.1f} KiB in {out_dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws the demo fonts: one small pixel alphabet, rendered in six styles, written as the font
source text (demo_fonts.txt) that the build turns into the demo library."""
import sys

# Capitals, digits and signs: 5 rows, all above the baseline.
UPPER = {
 'A': ".##./#..#/####/#..#/#..#", 'B': "###./#..#/###./#..#/###.", 'C': ".###/#.../#.../#.../.###",
 'D': "###./#..#/#..#/#..#/###.", 'E': "####/#.../###./#.../####", 'F': "####/#.../###./#.../#...",
 'G': ".###/#.../#.##/#..#/.###", 'H': "#..#/#..#/####/#..#/#..#", 'I': "###/.#./.#./.#./###",
 'J': "..##/...#/...#/#..#/.##.", 'K': "#..#/#.#./##../#.#./#..#", 'L': "#.../#.../#.../#.../####",
 'M': "#...#/##.##/#.#.#/#...#/#...#", 'N': "#..#/##.#/#.##/#..#/#..#", 'O': ".##./#..#/#..#/#..#/.##.",
 'P': "###./#..#/###./#.../#...", 'Q': ".##./#..#/#..#/#.##/.###", 'R': "###./#..#/###./#.#./#..#",
 'S': ".###/#.../.##./...#/###.", 'T': "#####/..#../..#../..#../..#..", 'U': "#..#/#..#/#..#/#..#/.##.",
 'V': "#...#/#...#/.#.#./.#.#./..#..", 'W': "#...#/#...#/#.#.#/##.##/#...#",
 'X': "#..#/#..#/.##./#..#/#..#", 'Y': "#...#/.#.#./..#../..#../..#..", 'Z': "####/...#/.##./#.../####",
 '0': ".##./#.##/##.#/#..#/.##.", '1': ".#./##./.#./.#./###", '2': "###./...#/.##./#.../####",
 '3': "###./...#/.##./...#/###.", '4': "#..#/#..#/####/...#/...#", '5': "####/#.../###./...#/###.",
 '6': ".##./#.../###./#..#/.##.", '7': "####/...#/..#./.#../.#..", '8': ".##./#..#/.##./#..#/.##.",
 '9': ".##./#..#/.###/...#/.##.", '!': "#/#/#/./#", '?': "###./...#/.##./..../.#..",
 '.': "./././.#".replace('.#', '#'), '-': "..../..../####/..../....",
 ':': "./#/./#/.", "'": "#/#/././.", '+': "...../..#../#####/..#../.....",
 '=': "..../####/..../####/....", '*': "#.#/.#./#.#/.../...", '#': ".#.#./#####/.#.#./#####/.#.#.",
 '/': "...#/..#./.#../#.../....", '(': ".#/#./#./#./.#", ')': "#./.#/.#/.#/#.", '_': "..../..../..../..../####",
 '"': "#.#/#.#/.../.../...", '<': "..#/.#./#../.#./..#", '>': "#../.#./..#/.#./#..",
}
UPPER['.'] = "./././.#"
# Small letters: 3 rows of x-height, ascenders 2 rows above, descenders 2 rows below ('&' rows).
LOWER = {
 'a': ".##./#.##/.#.#", 'b': "#.../#.../###./#..#/###.", 'c': ".##/#../.##", 'd': "...#/...#/.###/#..#/.###",
 'e': ".##./#.##/.##.".replace('#.##', '###.'), 'f': ".##/#../##./#../#..", 'g': ".###/#..#/.###/&...#/&.##.",
 'h': "#.../#.../###./#..#/#..#", 'i': "#/./#/#/#", 'j': ".#/../.#/.#/.#/&.#/&#.", 'k': "#.../#.../#.#./##../#.#.",
 'l': "#./#./#./#./.#", 'm': "##.#./#.#.#/#.#.#", 'n': "###./#..#/#..#", 'o': ".##./#..#/.##.",
 'p': "###./#..#/###./&#.../&#...", 'q': ".###/#..#/.###/&...#/&...#", 'r': "#.#/##./#..", 's': ".##/.#./##.",
 't': ".#./###/.#./.#./..#", 'u': "#..#/#..#/.###", 'v': "#.#/#.#/.#.", 'w': "#...#/#.#.#/.#.#.",
 'x': "#.#/.#./#.#", 'y': "#..#/#..#/.###/&...#/&.##.", 'z': "###/.#./###",
}

def shape(ch):
    """Rows of (pixels, descender) with capitals sitting on the baseline."""
    if ch in LOWER:
        rows = LOWER[ch].split('/')
    else:
        rows = UPPER[ch].split('/')
    out = []
    for r in rows:
        desc = r.startswith('&')
        out.append(([c == '#' for c in r.lstrip('&')], desc))
    above = sum(1 for _, d in out if not d)
    # Small letters without ascenders start lower: blank rows on top keep them on the baseline.
    if ch in LOWER and above == 3:
        out = [([False], False)] * 2 + out
    return out

def px(rows, x, y):
    if y < 0 or y >= len(rows): return False
    p = rows[y][0]
    return 0 <= x < len(p) and p[x]

def rows_text(rows, cell, attr=None):
    """The source lines of one symbol: cell(rows, x, y) gives the character or None for blank."""
    lines = []
    last_above = max(y for y, (_, d) in enumerate(rows) if not d)
    for y, (pix, desc) in enumerate(rows):
        chars, fgs, bgs = [], [], []
        for x in range(len(pix)):
            c = cell(rows, x, y)
            if c is None:
                chars.append(' '); fgs.append('7'); bgs.append('0')
            else:
                chars.append(c)
                if attr:
                    f, b = attr(rows, x, y)
                    fgs.append('%X' % f); bgs.append('%X' % b)
        text = ''.join(chars).rstrip()
        if not text and y == last_above:
            text = '$'  # the solid space keeps an empty bottom row on the baseline
            fgs[0], bgs[0] = '7', '0'
        n = len(text)
        lines.append(('&' if desc else '') + '|' + text + '|')
        if attr and n:
            lines.append(':|' + ''.join(fgs[:n]) + '|')
            lines.append(';|' + ''.join(bgs[:n]) + '|')
    return lines

def pipe(double):
    H, V = ('═', '║') if double else ('─', '│')
    def cell(rows, x, y):
        if not px(rows, x, y): return None
        l, r, u, d = px(rows, x-1, y), px(rows, x+1, y), px(rows, x, y-1), px(rows, x, y+1)
        if double:
            table = {(0,1,0,1): '╓', (1,0,0,1): '╗', (0,1,1,0): '╚', (1,0,1,0): '╜',
                     (0,1,1,1): '╟', (1,0,1,1): '╡'}
        else:
            table = {(0,1,0,1): '╒', (1,0,0,1): '┐', (0,1,1,0): '└', (1,0,1,0): '╛'}
        k = (int(l), int(r), int(u), int(d))
        if k in table: return table[k]
        if (u or d) and not (l or r): return V
        if (l or r) and not (u or d): return H
        return V if (u and d) else H
    return cell

def solid(ch):
    return lambda rows, x, y: ch if px(rows, x, y) else None

def shaded(rows, x, y):
    if px(rows, x, y): return '█'
    if px(rows, x-1, y-1): return '░'
    return None

FIRE = [0xE, 0xE, 0xC, 0xC, 0x4, 0x4, 0x6]
def fire_attr(rows, x, y):
    return FIRE[min(y, len(FIRE)-1)], 0

def neon_cell(rows, x, y):
    return '▓' if px(rows, x, y) else None

def neon_attr(rows, x, y):
    colours = [0xB, 0xD, 0x9, 0xA]
    return colours[(x + y) % 4], 1

STYLES = [
    ('PIPES', 'outline', 1, pipe(True), None),
    ('THIN', 'outline', 1, pipe(False), None),
    ('BLOCKY', 'block', 1, solid('█'), None),
    ('SHADOW', 'block', 1, shaded, None),
    ('FIRE', 'color', 1, solid('█'), fire_attr),
    ('NEON', 'color', 1, neon_cell, neon_attr),
]

def main():
    out = ["# The demo fonts of oxbanner: one pixel alphabet drawn in six styles.",
           "# Written by make_demo_source.py; see tools/oxbanner/font_source.h for the format.", ""]
    chars = sorted(set(UPPER) | set(LOWER), key=ord)
    for name, kind, blanks, cell, attr in STYLES:
        out.append('font %s %s %d' % (name, kind, blanks))
        for ch in chars:
            rows = shape(ch)
            if kind == 'block' and cell is shaded:
                # The shadow falls one column right and one row down.
                rows = rows + [([False] * (len(rows[-1][0]) + 1), rows[-1][1])]
                rows = [(p + [False], d) for p, d in rows]
            out.append('char ' + ch)
            out.extend(rows_text(rows, cell, attr))
        out.append('')
    sys.stdout.write('\n'.join(out))

main()

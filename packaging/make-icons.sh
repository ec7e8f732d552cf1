#!/usr/bin/env bash
# Renders app/icons/icon.svg into every icon file the program and its packages carry.
# The outputs are checked in; the build never runs this. Run it again after editing icon.svg.
# Needs rsvg-convert, png2icns and python3: scripts/setup-debian.sh --with-asset-tools installs them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/app/icons"
source_svg="$icons/icon.svg"

for tool in rsvg-convert png2icns python3; do
  command -v "$tool" >/dev/null || { echo "make-icons: $tool not found (scripts/setup-debian.sh --with-asset-tools)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert --width="$size" --height="$size" --format=png --output="$work/$size.png" -- "$source_svg"
done

# hicolor theme sizes for the desktop entry, and the window's icon list: every size a desktop asks for.
for size in 16 24 32 48 64 128 256; do
  cp -- "$work/$size.png" "$icons/${size}x${size}.png"
done

# Windows icon group: this entry order is what the executable's icon resource lists.
python3 "$root/packaging/write_icon_files.py" ico "$icons/icon.ico" \
  "$work/32.png" "$work/16.png" "$work/24.png" "$work/48.png" "$work/64.png" "$work/256.png"

# macOS icon set: png2icns picks each entry's type from the image size.
png2icns "$work/icon.icns" "$work/16.png" "$work/32.png" "$work/48.png" "$work/128.png" "$work/256.png" "$work/512.png" >/dev/null
cp -- "$work/icon.icns" "$icons/icon.icns"

# Default window icon: 32x32 raw RGBA, 4096 bytes.
python3 "$root/packaging/write_icon_files.py" rgba "$icons/window-icon.rgba" "$work/32.png"

echo "make-icons: wrote the icon files in app/icons"

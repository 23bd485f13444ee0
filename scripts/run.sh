#!/usr/bin/env bash
# The main job: installs what is missing, builds the release, renders the built-in bass
# phrase through the plug-in (as the host program loads it) and says where the result is.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target droskavel-host
host=build/host/droskavel-host

mkdir -p out
"$host" render --bypass out/droskavel-dry.wav
"$host" render out/droskavel-demo.wav

# The editor's picture at the default settings, drawn without a window.
"$host" editor --snapshot out/droskavel-editor.png

echo
echo "Done. The built-in bass phrase through Droskavel at its default settings:"
echo "  $(pwd)/out/droskavel-demo.wav"
echo "and the same phrase dry, for comparison:"
echo "  $(pwd)/out/droskavel-dry.wav"
echo "and the editor's picture:"
echo "  $(pwd)/out/droskavel-editor.png"

#!/usr/bin/env bash
# Fails when a game folder includes SDL, OpenGL, Bullet or ImGui headers directly.
root=${1:-.}
cd "$root" || exit 2
hits=$(grep -rnE '#\s*include\s*[<"](SDL|GL/|epoxy|bullet|bt[A-Z]|Bullet|imgui|stb_)' \
  battle aircraft camera terrain combat menu tutorial core content scenes 2>/dev/null)
if [ -n "$hits" ]; then
  echo "platform headers included outside platform/:"; echo "$hits"; exit 1
fi
echo "layer boundary clean"

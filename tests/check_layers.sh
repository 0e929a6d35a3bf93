#!/usr/bin/env bash
# The include rules that keep the game's folders in layers, each with the offending lines:
# - no game folder includes SDL, OpenGL, Bullet or ImGui headers (only platform/ does);
# - the progress record (progress/) and the battle state (battle/) include no game folder;
# - terrain/ includes nothing of combat/ or battle/: it shapes the ground and knows no targets;
# - combat/, aircraft/ and camera/ take only the battle state header from battle/ (never the
#   manager, which stands above them in mission/);
# - no game folder but scenes/ includes menu/ (the start menu is a scene's business);
# - the records (stats/) and the replays (replay/) include core/ only, and no game folder
#   includes replay/ (the scenes hand it what it needs to know of the battle).
root=${1:-.}
cd "$root" || exit 2
status=0
fail() { echo "$1:"; echo "$2"; status=1; }
incl() { grep -rnE "#\s*include\s*\"($2)" $1 2>/dev/null; }

game="progress battle aircraft camera terrain combat mission menu tutorial"
hits=$(grep -rnE '#\s*include\s*[<"](SDL|GL/|epoxy|bullet|bt[A-Z]|Bullet|imgui|stb_)' \
  $game core content scenes stats replay 2>/dev/null)
[ -z "$hits" ] || fail "platform headers included outside platform/" "$hits"

hits=$(incl "progress battle" "(aircraft|camera|terrain|combat|mission|menu|tutorial|scenes|content)/")
[ -z "$hits" ] || fail "the record or the battle state includes a game folder" "$hits"

hits=$(incl terrain "(combat|battle|mission)/")
[ -z "$hits" ] || fail "terrain/ includes combat, battle or mission headers" "$hits"

hits=$(incl "combat aircraft camera" "battle/" | grep -v '"battle/BattleState.h"')
[ -z "$hits" ] || fail "combat/, aircraft/ or camera/ include more of battle/ than its state header" "$hits"

hits=$(incl "combat aircraft camera terrain battle progress" "mission/")
[ -z "$hits" ] || fail "an entity includes the battle manager or the mission population" "$hits"

hits=$(incl "progress battle aircraft camera terrain combat mission tutorial content" "menu/")
[ -z "$hits" ] || fail "a game folder other than scenes/ includes menu/" "$hits"

hits=$(incl "stats replay" "(progress|battle|aircraft|camera|terrain|combat|mission|menu|tutorial|scenes|content|platform|app)/")
[ -z "$hits" ] || fail "stats/ or replay/ includes more than core/" "$hits"

hits=$(incl "$game content" "replay/")
[ -z "$hits" ] || fail "a game folder includes replay/" "$hits"

[ $status -eq 0 ] && echo "layers clean"
exit $status

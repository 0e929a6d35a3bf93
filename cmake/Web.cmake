# The WebAssembly + WebGL 2 build (`make web`: emcmake cmake -S . -B build-web). The same tree as
# the desktop build: this file stands in for the desktop's package look-ups with the libraries
# scripts/web-deps.sh built for wasm, puts the toolchain shims on the include path, and at the
# end of the configure step gives the programs their browser or node link options.
set(SKYRAIN_WEB_DEPS "${PROJECT_SOURCE_DIR}/.web-deps" CACHE PATH
  "Cache folder of the libraries built for wasm (scripts/web-deps.sh)")
set(SKYRAIN_WEB_PREFIX "${SKYRAIN_WEB_DEPS}/prefix")
foreach(stamp sdl2 bullet-lto imgui stb)
  if(NOT EXISTS "${SKYRAIN_WEB_PREFIX}/.${stamp}.stamp")
    message(FATAL_ERROR "The wasm libraries are missing from ${SKYRAIN_WEB_PREFIX}: run `make web` "
                        "(or scripts/web-deps.sh) first.")
  endif()
endforeach()
# GoogleTest and Google Benchmark, built for wasm, are found through their package files.
list(APPEND CMAKE_FIND_ROOT_PATH "${SKYRAIN_WEB_PREFIX}")

include_directories(BEFORE "${PROJECT_SOURCE_DIR}/shims")
add_compile_definitions(SKYRAIN_GLES=1)
# Link-time optimisation across the game, the engine and Bullet (built the same way by
# scripts/web-deps.sh): calls between them are inlined as within one file. A headless battle
# of 30 game minutes under node takes 0.92 of the time it did without (reports unchanged).
add_compile_options(-flto)
add_link_options(-flto)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Exceptions are caught through JavaScript here (no wasm exceptions in this toolchain), which
# routes every call of a file compiled with them through a JS trampoline: the game's frame
# would take half as long again. Only the files that catch get them (see skyrain_web_finish);
# the program links with catching enabled, so what those files throw still arrives.
add_link_options(-sDISABLE_EXCEPTION_CATCHING=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# emcc's optimised link runs its JS minifier under node, which needs Debian's acorn.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

set(web_include "${SKYRAIN_WEB_PREFIX}/include")
set(web_lib "${SKYRAIN_WEB_PREFIX}/lib")
function(skyrain_web_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDE;LIBS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDE)
    target_include_directories(${name} INTERFACE ${arg_INCLUDE})
  endif()
  if(arg_LIBS)
    target_link_libraries(${name} INTERFACE ${arg_LIBS})
  endif()
endfunction()
skyrain_web_target(glm::glm INCLUDE "${web_include}")
skyrain_web_target(nlohmann_json::nlohmann_json INCLUDE "${web_include}")
skyrain_web_target(Threads::Threads)
skyrain_web_target(PkgConfig::BULLET INCLUDE "${web_include}/bullet" LIBS "${web_lib}/libBulletAll.a")
skyrain_web_target(PkgConfig::SDL2 INCLUDE "${web_include}/SDL2" LIBS "${web_lib}/libSDL2.a")
skyrain_web_target(PkgConfig::IMGUI INCLUDE "${web_include}/imgui" LIBS "${web_lib}/libimgui.a"
  "${web_lib}/libstb.a")  # the desktop gets stb's image writer through ImGui's package too
skyrain_web_target(PkgConfig::EPOXY)  # shims/epoxy/gl.h: WebGL 2 through emscripten's headers

set(SKYRAIN_WEB_DIR "${PROJECT_SOURCE_DIR}/web")
set(SKYRAIN_FONT_DIR "/usr/share/fonts/truetype/dejavu")

# The page carries the two DejaVu faces cut down to the characters the UI can draw: its font
# atlas bakes Basic Latin and Latin-1 (U+0020-U+00FF) and nothing else, so every other glyph
# was 1.4 MB downloaded for nothing (31 KB remain). Hints go too: the atlas rasterises
# outlines without them. Debian's fonttools does the cutting (scripts/web-deps.sh installs it).
set(SKYRAIN_WEB_FONTS "${PROJECT_BINARY_DIR}/fonts")
set(SKYRAIN_FONT_FILES)
foreach(face DejaVuSans DejaVuSans-Bold)
  set(out "${SKYRAIN_WEB_FONTS}/${face}.ttf")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${SKYRAIN_WEB_FONTS}"
    COMMAND /usr/bin/python3 -m fontTools.subset "${SKYRAIN_FONT_DIR}/${face}.ttf"
            --unicodes=U+0020-007E,U+00A0-00FF --no-hinting --layout-features= --notdef-outline
            --output-file=${out}
    DEPENDS "${SKYRAIN_FONT_DIR}/${face}.ttf"
    COMMENT "Cutting ${face} down to the characters the game draws"
    VERBATIM)
  list(APPEND SKYRAIN_FONT_FILES "${out}")
endforeach()
add_custom_target(skyrain_web_fonts DEPENDS ${SKYRAIN_FONT_FILES})

# Sources compiled for size in place of speed (regular expressions over paths from the top of
# the tree): menus, the workshop, replays played back and stored, statistics, the progress
# record, the tutorial. A battle's frame does not run them (the recorder, which does, stays
# fast), so they cost the page download and next to nothing else: a headless battle under
# node takes the same time.
set(SKYRAIN_WEB_COLD
  "menu/.*" "replay/(Player|Viewer|ReplayStore|Replay)\\.cpp" "stats/.*" "progress/.*" "tutorial/.*"
  "scenes/(StartMenuScene|WorkshopView|DemoScene|Gallery|ResultsCard|ReplayControls|BattleReplay|BestRuns|TutorialScene|TutorialGuide|MenuWidgets|AutopilotWorkshop|BattleReport)\\.cpp")

# Runs once every folder has been read, so the targets of app/, tests/ and bench/ exist.
function(skyrain_web_finish)
  # Programs run under node (tests, benchmarks, the headless game): the real file system.
  set(node_opts -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  # The icon renderer too: the page's icons are drawn by it at build time, as the desktop's.
  foreach(t skyrain_tests skyrain_bench skyrain_render_check skyrain_icon_render)
    if(TARGET ${t})
      target_link_options(${t} PRIVATE ${node_opts})
    endif()
  endforeach()

  foreach(t skyrain_tests skyrain_bench)
    if(TARGET ${t})
      target_sources(${t} PRIVATE "${PROJECT_SOURCE_DIR}/shims/missing_syscalls.c")
    endif()
  endforeach()

  # The headless game under node, from the same sources as the page (reports, timings).
  get_target_property(app_srcs skyrain SOURCES)
  get_target_property(app_libs skyrain LINK_LIBRARIES)
  get_target_property(app_defs skyrain COMPILE_DEFINITIONS)
  add_executable(skyrain_node ${app_srcs})
  target_link_libraries(skyrain_node PRIVATE ${app_libs})
  if(app_defs)
    target_compile_definitions(skyrain_node PRIVATE ${app_defs})
  endif()
  target_link_options(skyrain_node PRIVATE ${node_opts})

  # The page: index.html, index.js, index.wasm and index.data in the build folder.
  set_target_properties(skyrain PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
  target_link_options(skyrain PRIVATE
    -sENVIRONMENT=web
    -lidbfs.js -sEXPORTED_RUNTIME_METHODS=[callMain,UTF8ToString]
    # SDL's audio calls these JS helpers; read from a file, since make would mangle their `$`.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SKYRAIN_WEB_DIR}/library-functions.json"
    -sMINIFY_HTML=0
    "--shell-file=${SKYRAIN_WEB_DIR}/shell.html"
    "--pre-js=${SKYRAIN_WEB_DIR}/pre.js"
    "--preload-file=${SKYRAIN_WEB_FONTS}/DejaVuSans.ttf@${SKYRAIN_FONT_DIR}/DejaVuSans.ttf"
    "--preload-file=${SKYRAIN_WEB_FONTS}/DejaVuSans-Bold.ttf@${SKYRAIN_FONT_DIR}/DejaVuSans-Bold.ttf")
  add_dependencies(skyrain skyrain_web_fonts)
  set_property(TARGET skyrain APPEND PROPERTY LINK_DEPENDS
    "${SKYRAIN_WEB_DIR}/shell.html" "${SKYRAIN_WEB_DIR}/pre.js" ${SKYRAIN_FONT_FILES})

  # Files with a catch clause are compiled with exceptions; the tests and benchmarks wholly.
  # Code a battle's frame never runs is compiled for size (see SKYRAIN_WEB_COLD).
  foreach(t core progress stats replay game content scenes platform_bullet platform_headless platform_window skyrain skyrain_node)
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(f ${srcs})
      if(NOT IS_ABSOLUTE "${f}")
        set(f "${dir}/${f}")
      endif()
      if(f MATCHES "\\.(cpp|cc)$" AND EXISTS "${f}")
        file(STRINGS "${f}" catches REGEX "catch[ \t]*\\(")
        if(catches)
          set_property(SOURCE "${f}" TARGET_DIRECTORY ${t} APPEND PROPERTY COMPILE_OPTIONS -fexceptions)
        endif()
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${f}")
        foreach(cold ${SKYRAIN_WEB_COLD})
          if(rel MATCHES "^${cold}$")
            set_property(SOURCE "${f}" TARGET_DIRECTORY ${t} APPEND PROPERTY COMPILE_OPTIONS -Os)
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  foreach(t skyrain_tests skyrain_bench skyrain_render_check)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -fexceptions)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL skyrain_web_finish)

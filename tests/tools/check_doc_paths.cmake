# Keeps the written map of the code true: every repository path the documents name in
# backticks exists, and the whole-game tests and the documents name the same files.
#
#   cmake -DROOT=<repository> -P tests/tools/check_doc_paths.cmake
#
# Documents: docs/architecture.md and the README.md of every top-level folder. A backticked
# word is taken as a path when it holds a "/" or ends in a source or data extension; words
# with blanks, "::", "$", "~", "<", "{" or "\", and absolute paths, are code, commands or
# system files, not paths of the repository. A path is looked up from the repository root,
# from the document's own folder and from data/ (the game's working folder, which its own file
# names are relative to); "*" and "…" match any characters within a name. A name without "/"
# must exist somewhere in the repository.
#
# The whole-game tests: every file of tests/app/ and every reviewed result in tests/data/app/
# is named in the documents, and the line "Whole-game fixture:" of docs/architecture.md names
# the fixture header, which must copy data/ (PROJECT_DATA_DIR) into its sandbox.

cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# The tree without build output and version-control data.
file(GLOB top_entries RELATIVE "${ROOT}" "${ROOT}/*")
set(tree "")
set(top_names "")
foreach(entry IN LISTS top_entries)
  if(entry MATCHES "^(build.*|\\.git)$")
    continue()
  endif()
  list(APPEND top_names "${entry}")
  list(APPEND tree "${entry}")
  if(IS_DIRECTORY "${ROOT}/${entry}")
    file(GLOB_RECURSE inner RELATIVE "${ROOT}" LIST_DIRECTORIES true "${ROOT}/${entry}/*")
    list(APPEND tree ${inner})
  endif()
endforeach()
# One newline-delimited text of every path for pattern searches; "/" ends folders.
set(tree_text "\n")
set(base_text "\n")
foreach(path IN LISTS tree)
  if(IS_DIRECTORY "${ROOT}/${path}")
    string(APPEND tree_text "${path}/\n")
  else()
    string(APPEND tree_text "${path}\n")
    get_filename_component(name "${path}" NAME)
    string(APPEND base_text "${name}\n")
  endif()
endforeach()

set(documents "docs/architecture.md")
file(GLOB readmes RELATIVE "${ROOT}" "${ROOT}/*/README.md")
list(APPEND documents ${readmes})

set(extensions "h|cpp|inc|c|xml|png|jpg|txt|sh|ps|ini|ogg|wav|au|mod|cmake|md|py|supp|dmo")
set(failures "")
set(all_text "")

# Escapes a path for a regular expression, turning "*" and "…" into "any characters within a
# name".
function(path_pattern out path)
  string(REPLACE "…" "*" p "${path}")
  string(REGEX REPLACE "([][.+?^$()|\\\\])" "\\\\\\1" p "${p}")
  string(REPLACE "*" "[^/\n]*" p "${p}")
  set(${out} "${p}" PARENT_SCOPE)
endfunction()

# True when `path` (relative to the root, maybe with wildcards, maybe ending in "/") exists.
function(path_exists out path)
  if(NOT path MATCHES "[*…]")
    string(REGEX REPLACE "/$" "" plain "${path}")
    if(EXISTS "${ROOT}/${plain}")
      set(${out} TRUE PARENT_SCOPE)
    else()
      set(${out} FALSE PARENT_SCOPE)
    endif()
    return()
  endif()
  path_pattern(p "${path}")
  if(NOT p MATCHES "/$")
    string(APPEND p "/?")
  endif()
  if(tree_text MATCHES "\n${p}\n")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

foreach(doc IN LISTS documents)
  file(READ "${ROOT}/${doc}" text)
  string(APPEND all_text "${text}\n")
  get_filename_component(doc_dir "${doc}" DIRECTORY)
  # Code blocks hold commands and sketches, not names of files.
  string(REGEX REPLACE "```[^`]*```" "" text "${text}")
  string(REGEX MATCHALL "`[^`\n]+`" spans "${text}")
  list(REMOVE_DUPLICATES spans)
  foreach(span IN LISTS spans)
    string(REGEX REPLACE "^`(.*)`$" "\\1" word "${span}")
    if(word MATCHES "[ \t:$~<>{}\\\\\"'=,;()@%]" OR word MATCHES "^[-./]" OR word MATCHES "^build")
      continue()
    endif()
    if(NOT word MATCHES "/" AND NOT word MATCHES "\\.(${extensions})$")
      continue()
    endif()
    if(NOT word MATCHES "/")
      path_pattern(p "${word}")
      if(NOT base_text MATCHES "\n${p}\n")
        list(APPEND failures "${doc}: `${word}` is no file of the repository")
      endif()
      continue()
    endif()
    set(found FALSE)
    foreach(prefix IN ITEMS "" "${doc_dir}/" "data/")
      if(prefix STREQUAL "/")
        continue()
      endif()
      path_exists(found "${prefix}${word}")
      if(found)
        break()
      endif()
    endforeach()
    if(NOT found)
      list(APPEND failures "${doc}: `${word}` does not exist")
    endif()
  endforeach()
endforeach()

# The whole-game tests and their reviewed results are all named.
file(GLOB whole_game RELATIVE "${ROOT}" "${ROOT}/tests/app/*" "${ROOT}/tests/data/app/*")
foreach(path IN LISTS whole_game)
  if(path MATCHES "CMakeLists.txt$")
    continue()
  endif()
  string(FIND "${all_text}" "`${path}`" at)
  if(at EQUAL -1)
    list(APPEND failures "`${path}` is not named in the documents")
  endif()
endforeach()

file(READ "${ROOT}/docs/architecture.md" map)
string(REGEX MATCH "\nWhole-game fixture:[^\n]*(\n[^\n]+)*" fixture_line "${map}")
if(fixture_line STREQUAL "")
  list(APPEND failures "docs/architecture.md has no \"Whole-game fixture:\" paragraph")
else()
  string(REGEX MATCH "`tests/app/[^`]+\\.h`" header "${fixture_line}")
  string(REPLACE "`" "" header "${header}")
  if(header STREQUAL "" OR NOT EXISTS "${ROOT}/${header}")
    list(APPEND failures "the whole-game fixture names no header of tests/app/")
  else()
    file(READ "${ROOT}/${header}" fixture)
    file(READ "${ROOT}/cmake/ProjectHelpers.cmake" helpers)
    if(NOT fixture_line MATCHES "`data/`" OR NOT fixture MATCHES "PROJECT_DATA_DIR"
       OR NOT helpers MATCHES "PROJECT_DATA_DIR=\"\\\${PROJECT_SOURCE_DIR}/data\"")
      list(APPEND failures "${header} does not play on the copy of `data/` the map names")
    endif()
  endif()
endif()

if(failures)
  list(LENGTH failures count)
  list(JOIN failures "\n  " listing)
  message(FATAL_ERROR "${count} stale names in the documents:\n  ${listing}")
endif()
message(STATUS "documents checked: ${documents}")

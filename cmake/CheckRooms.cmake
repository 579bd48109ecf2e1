# Refuses an include that breaks the direction of the rooms: core's model and
# geometry must stand without a window, and the import pipeline runs one way,
# the decoders and the document model (files/cadkit) knowing nothing of the
# walk or what stands on it, the walk (files/import) nothing of the viewer, the
# writers or the file commands.
set(violations "")

# An include of a unit of room that matches refused and not allowed.
function(check_room room refused allowed)
  file(GLOB files ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      if(line MATCHES "${refused}" AND NOT line MATCHES "${allowed}")
        string(APPEND violations "\n  ${f}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

set(window "\"(core/view/|core/input/|core/Child\\.h|commands/|annotation/|files/|output/|script/|shell/)")
check_room(core/model "${window}" "^$")
check_room(core/geometry "${window}" "^$")
check_room(files/cadkit "\"files/" "\"files/cadkit/")
check_room(files/import "\"files/" "\"files/(cadkit|import)/")
if(violations)
  message(FATAL_ERROR "core/model and core/geometry may not include the view, the input or the window; files/cadkit "
                      "may include only itself of files/, files/import only itself and files/cadkit:${violations}")
endif()

# Copies every page of the GUI folder SOURCE and the style file STYLE into TARGET and writes the
# enciphered twin of each with ENCIPHER (the key of the manufacturer NAME, from SETTINGS).
# Pages the source no longer has leave the target too. Run with cmake -P.
file(MAKE_DIRECTORY "${TARGET}")
file(GLOB files LIST_DIRECTORIES false "${SOURCE}/*.xml")
list(APPEND files "${STYLE}")
file(GLOB built LIST_DIRECTORIES false "${TARGET}/*.xml" "${TARGET}/*.xml$")
foreach(target ${built})
  get_filename_component(name "${target}" NAME)
  string(REGEX REPLACE "\\$$" "" plain_name "${name}")
  if(NOT EXISTS "${SOURCE}/${plain_name}" AND NOT plain_name STREQUAL "style.xml")
    file(REMOVE "${target}")
  endif()
endforeach()
foreach(plain ${files})
  get_filename_component(name "${plain}" NAME)
  file(COPY "${plain}" DESTINATION "${TARGET}")
  execute_process(COMMAND "${ENCIPHER}" "${plain}" "${TARGET}/${name}$" "${SETTINGS}" "${NAME}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot encipher ${plain}")
  endif()
endforeach()

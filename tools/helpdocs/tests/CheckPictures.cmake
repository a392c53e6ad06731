# Each help document holds its pictures, and the General Help names every
# command-line option:
# cmake -DDIR=folder -DPDFIMAGES=... -DPDFTOTEXT=... -DPICTURES=torvale=2,user=1 -DOPTIONS=-h,-c -P CheckPictures.cmake
if(NOT PDFIMAGES OR NOT PDFTOTEXT)
  message(FATAL_ERROR "pdfimages and pdftotext (poppler-utils, scripts/install-deps) are needed to read the PDFs")
endif()
string(REPLACE "," ";" PICTURES "${PICTURES}")
string(REPLACE "," ";" OPTIONS "${OPTIONS}")
set(_failures "")
foreach(_entry ${PICTURES})
  string(REPLACE "=" ";" _entry "${_entry}")
  list(GET _entry 0 _name)
  list(GET _entry 1 _expected)
  execute_process(COMMAND ${PDFIMAGES} -list "${DIR}/${_name}.pdf"
                  OUTPUT_VARIABLE _list RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    string(APPEND _failures "\n  ${_name}.pdf cannot be read: ${_err}")
    continue()
  endif()
  # The listing: two heading lines, then one line per image, its type
  # "image" (a mask or soft mask would be another type).
  string(REGEX MATCHALL "\n *[0-9]+ +[0-9]+ +image " _images "\n${_list}")
  list(LENGTH _images _count)
  if(NOT _count EQUAL _expected)
    string(APPEND _failures "\n  ${_name}.pdf holds ${_count} pictures, not ${_expected}")
  endif()
endforeach()

execute_process(COMMAND ${PDFTOTEXT} -layout "${DIR}/torvale.pdf" -
                OUTPUT_VARIABLE _text RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  string(APPEND _failures "\n  torvale.pdf has no text to read")
endif()
foreach(_option ${OPTIONS})
  # The option as a word of its own: at a line's start or after a blank,
  # followed by a blank or the line's end.
  string(REGEX MATCH "(^|[\n ])${_option}([ \n]|$)" _found "${_text}")
  if(NOT _found)
    string(APPEND _failures "\n  torvale.pdf does not name the option ${_option}")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "help documents in ${DIR}:${_failures}")
endif()

# Runs the generator into a fresh folder: cmake -DTOOL=... -DOUT=... -DDATA=... -P RunTool.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TOOL}" --quiet --out "${OUT}" --data "${DATA}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed (${result})")
endif()

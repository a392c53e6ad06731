# Runs the tool with bad input and checks that it fails with the expected message:
# cmake -DTOOL=... -DARGS=a@b -DEXPECT=regex -P ExpectFailure.cmake
string(REPLACE "@" ";" ARGS "${ARGS}")
execute_process(COMMAND "${TOOL}" ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the tool accepted bad input: ${ARGS}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the message does not say what was wrong; expected \"${EXPECT}\", got: ${out}${err}")
endif()

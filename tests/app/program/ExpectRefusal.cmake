# The program refuses to start: it ends with an error and says why. Run with
# -DPROGRAM=<torvale> -DWORK=<folder to run in> -DARGS=<arguments, a list>
# -DEXPECT=<regular expression the standard error must match> and, to run
# it on a display, -DPLATFORM=<Qt platform>.
if(PLATFORM)
  set(ENV{QT_QPA_PLATFORM} "${PLATFORM}")
else()
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
  unset(ENV{QT_QPA_PLATFORM})
endif()
execute_process(COMMAND "${PROGRAM}" ${ARGS} WORKING_DIRECTORY "${WORK}" TIMEOUT 60
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "the program ended without an error:\n${output}${errors}")
endif()
if(NOT errors MATCHES "${EXPECT}")
  message(FATAL_ERROR "the program did not say \"${EXPECT}\":\n${output}${errors}")
endif()
message(STATUS "refused: ${errors}")

# The program started by the campaign launcher for a campaign battle goes
# back to the launcher at exit. Run with -DPROGRAM=<torvale> -DGAME_DIR=<the
# game folder with the demo battle> -DWORK=<a folder of its own>.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(name Loads.dat Weapons.dat Vehicles.dat demo.map demo.oob demo.par)
  file(COPY_FILE "${GAME_DIR}/${name}" "${WORK}/${name}")
endforeach()
# The campaign's battle, named without its ".btc" on the command line: a
# saved battle (the demo scenario with both sides' control lines, manual),
# which opens without asking anything.
file(READ "${GAME_DIR}/demo.scn" _battle)
# The designer and description lines that close a scenario give way to the
# control lines.
string(FIND "${_battle}" "The Torvale demo team" _credits)
string(SUBSTRING "${_battle}" 0 ${_credits} _battle)
file(WRITE "${WORK}/Battle3.btc" "${_battle}0 0\n0 0\n")
# A launcher that writes down the arguments it was given.
file(WRITE "${WORK}/cp_start.exe"
  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > launched.tmp\nmv launched.tmp launched.txt\n")
file(CHMOD "${WORK}/cp_start.exe" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The window opens offscreen; once the battle is shown a termination
# request closes it as its close button does.
file(WRITE "${WORK}/run.sh" [=[
"$1" -k 0 57 -o Battle3 >out.txt 2>err.txt &
pid=$!
i=0
while [ $i -lt 300 ] && ! grep -q "Battle3.btc shown" torvale.log 2>/dev/null; do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
  i=$((i + 1))
done
kill -TERM $pid 2>/dev/null
wait $pid
]=])
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")
execute_process(COMMAND sh "${WORK}/run.sh" "${PROGRAM}" WORKING_DIRECTORY "${WORK}" TIMEOUT 120
  RESULT_VARIABLE result)
file(READ "${WORK}/out.txt" output)
file(READ "${WORK}/err.txt" errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the program ended with ${result}:\n${output}${errors}")
endif()
file(READ "${WORK}/torvale.log" log)
if(NOT log MATCHES "Battle3.btc shown: ")
  message(FATAL_ERROR "the campaign battle was not shown:\n${log}${output}${errors}")
endif()

# The launcher runs on its own: wait for what it writes.
foreach(attempt RANGE 300)
  if(EXISTS "${WORK}/launched.txt")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 0.1)
endforeach()
if(NOT EXISTS "${WORK}/launched.txt")
  message(FATAL_ERROR "the campaign launcher was not started")
endif()
file(READ "${WORK}/launched.txt" arguments)
if(NOT arguments STREQUAL "")
  message(FATAL_ERROR "a battle closed before any result starts the launcher plain, not with: ${arguments}")
endif()

if(NOT log MATCHES "command line parameters: -k 0 57 -o Battle3\n")
  message(FATAL_ERROR "the program log lacks the command line:\n${log}")
endif()
message(STATUS "the campaign battle went back to the launcher")

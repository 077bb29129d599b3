# For the module checks run with `cmake -P`: runs a tool on MODULE and stores
# what it printed in <variable>; a tool that fails stops the check.
#   tool_output (<variable> <command> [<argument>...])
function (tool_output variable)
    execute_process (COMMAND ${ARGN} "${MODULE}" OUTPUT_VARIABLE output RESULT_VARIABLE result)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${ARGN} failed on ${MODULE}")
    endif()
    set (${variable} "${output}" PARENT_SCOPE)
endfunction()

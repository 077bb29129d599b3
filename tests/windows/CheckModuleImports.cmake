# Reads the PE headers of MODULE with OBJDUMP: the VST3 entry points must be
# exported, and every imported DLL must be a Windows system DLL. Any SEND_ERROR
# makes the script, and so the test, fail.
execute_process (COMMAND "${OBJDUMP}" -p "${MODULE}"
    OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "objdump failed on ${MODULE}")
endif()

foreach (entry GetPluginFactory InitDll ExitDll)
    if (headers MATCHES "\\[ *[0-9]+\\] ${entry}\n")
        message (STATUS "exports ${entry}")
    else()
        message (SEND_ERROR "${entry} is not exported")
    endif()
endforeach()

string (REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if (NOT imports)
    message (SEND_ERROR "no imports found: unexpected objdump output")
endif()
foreach (line IN LISTS imports)
    string (REPLACE "DLL Name: " "" dll "${line}")
    string (TOLOWER "${dll}" dll)
    # MinGW's runtimes and the image codecs would have to ship beside the module.
    if (dll MATCHES "^lib|^zlib|mingw|pthread")
        message (SEND_ERROR "imports the non-system DLL ${dll}")
    else()
        message (STATUS "imports ${dll}")
    endif()
endforeach()

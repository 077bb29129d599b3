# The Linux module must run on a machine without FFTW: it is linked in statically,
# so the dynamic loader must not ask for any FFTW library, and its symbols stay
# inside the module (a host that loads its own FFTW must not get ours, or we its).
# Any SEND_ERROR makes the script, and so the test, fail.
execute_process (COMMAND ldd "${MODULE}" OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "ldd failed on ${MODULE}")
endif()
if (libraries MATCHES "fftw")
    message (SEND_ERROR "the module needs an FFTW library at run time:\n${libraries}")
endif()

execute_process (COMMAND nm -D --defined-only "${MODULE}" OUTPUT_VARIABLE exported RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "nm failed on ${MODULE}")
endif()
if (exported MATCHES "fftw")
    message (SEND_ERROR "the module exports FFTW symbols")
endif()
if (NOT exported MATCHES "GetPluginFactory")
    message (SEND_ERROR "GetPluginFactory is not exported")
endif()

# The Linux module must run on a machine without FFTW: it is linked in statically,
# so the dynamic loader must not ask for any FFTW library, and its symbols stay
# inside the module (a host that loads its own FFTW must not get ours, or we its).
# Any SEND_ERROR makes the script, and so the test, fail.
include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ToolOutput.cmake")

tool_output (libraries ldd)
if (libraries MATCHES "fftw")
    message (SEND_ERROR "the module needs an FFTW library at run time:\n${libraries}")
endif()

tool_output (exported nm -D --defined-only)
if (exported MATCHES "fftw")
    message (SEND_ERROR "the module exports FFTW symbols")
endif()
if (NOT exported MATCHES "GetPluginFactory")
    message (SEND_ERROR "GetPluginFactory is not exported")
endif()

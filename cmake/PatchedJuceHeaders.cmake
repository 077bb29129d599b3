# JUCE 7.0.5's VST3 client copies a channel mapping by value in
# ClientBufferMapperData::setUpInputChannels, which allocates and frees a
# std::vector on the audio thread for every block. Later JUCE versions bind it by
# reference. We generate a copy of the installed header with that one line
# changed and put its folder first on the plug-in's include path; nothing of the
# framework is committed.

set (_juce_vst3_common "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
if (NOT EXISTS "${_juce_vst3_common}")
    set (_juce_vst3_common "/usr/share/juce/modules/juce_audio_processors/format_types/juce_VST3Common.h")
endif()

file (READ "${_juce_vst3_common}" _vst3_common_text)
set (_by_value "const auto mapping = map[busIndex];")
string (FIND "${_vst3_common_text}" "${_by_value}" _found)
if (_found EQUAL -1)
    message (FATAL_ERROR "juce_VST3Common.h no longer holds '${_by_value}'; review the audio-thread copy fix")
endif()
string (REPLACE "${_by_value}" "const auto& mapping = map[busIndex];" _vst3_common_text "${_vst3_common_text}")

# The same client copies each block into a scratch buffer sized for the block size
# the host announced; a host that sends a longer block (they do) overflows it. Grow
# the scratch to the block instead: one allocation, only when a host exceeds the
# largest block seen so far.
set (_scratch_clear "    void clear() { channelCounter = 0; }")
set (_mapped_clear "        scratchBuffer.clear();")
foreach (_line IN ITEMS _scratch_clear _mapped_clear)
    string (FIND "${_vst3_common_text}" "${${_line}}" _found)
    if (_found EQUAL -1)
        message (FATAL_ERROR "juce_VST3Common.h no longer holds '${${_line}}'; review the scratch buffer fix")
    endif()
endforeach()
string (REPLACE "${_scratch_clear}"
    "${_scratch_clear}\n    void growTo (int numSamples) { if (numSamples > buffer.getNumSamples()) buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true); }"
    _vst3_common_text "${_vst3_common_text}")
string (REPLACE "${_mapped_clear}"
    "        scratchBuffer.growTo ((int) data.numSamples);\n${_mapped_clear}"
    _vst3_common_text "${_vst3_common_text}")

# The wrapper includes it as "../format_types/juce_VST3Common.h" relative to its own
# folder and as <juce_audio_processors/format_types/juce_VST3Common.h>; the
# angle-bracket form is the one our include path can win.
set (QUORVIX_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/patched_juce")
file (MAKE_DIRECTORY "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types")
file (WRITE "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h.tmp" "${_vst3_common_text}")
file (COPY_FILE "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h.tmp"
    "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h" ONLY_IF_DIFFERENT)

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

# The wrapper includes it as "../format_types/juce_VST3Common.h" relative to its own
# folder and as <juce_audio_processors/format_types/juce_VST3Common.h>; the
# angle-bracket form is the one our include path can win.
set (QUORVIX_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/patched_juce")
file (MAKE_DIRECTORY "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types")
file (WRITE "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h.tmp" "${_vst3_common_text}")
file (COPY_FILE "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h.tmp"
    "${QUORVIX_PATCHED_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h" ONLY_IF_DIFFERENT)

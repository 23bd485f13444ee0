// The entries of the host's table, by area, and the helpers they share. Internal to the
// library: RTASHostInterface.cpp assembles the table from these.
//
// Threads: as RTASHostInterface.h. Every entry except RenderAudio goes through
// Dispatch, i.e. inside the group-wide critical section.
#pragma once

#include "CEffectGroup.h"
#include "CEffectProcess.h"
#include "CPluginControl.h"
#include "RTASDispatch.h"
#include "RTASError.h"
#include "RTASHostInterface.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace rtas_host_calls
{
// Set at the end of a successful load, cleared at the start of unload.
extern std::atomic<CEffectGroup*> gLoadedGroup;

// Runs call(group) on the loaded group, through the dispatch.
template <typename Call>
RTASResult Dispatch(Call&& call)
{
  CEffectGroup* group = gLoadedGroup.load();
  if (!group)
  {
    return kRTASNotLoaded;
  }
  return DispatchHostCall(*group, [&]() -> RTASResult { return call(*group); });
}

// The pointee; null fails with kRTASBadArgument.
template <typename T>
T& Required(T* pointer)
{
  if (!pointer)
  {
    throw RTASError(kRTASBadArgument);
  }
  return *pointer;
}

// A negative length fails with kRTASBadArgument.
std::size_t MaxChars(int32_t maxChars);
// Writes the text zero-terminated; the result is its length.
RTASResult WriteName(const std::string& name, char* buffer);
// Fails with kRTASNoSuchProcess.
CEffectProcess& ProcessAt(CEffectGroup& group, int32_t processIndex);
// Fails with kRTASNoSuchProcess or kRTASNoSuchControl.
CPluginControl& ControlAt(CEffectGroup& group, int32_t processIndex, int32_t controlIndex);
// Limited to the 32-bit range.
int32_t ToInt32(long value);

RTASResult SetHostSettings(const RTASHostSettings* settings);
RTASResult SetHostSampleRate(double sampleRate);
RTASResult GetLatency(int32_t processIndex, int32_t* frames);

RTASResult GetNumControls(int32_t processIndex, int32_t* count);
RTASResult GetControlInfo(int32_t processIndex, int32_t controlIndex, RTASControlInfo* info);
RTASResult GetControlName(int32_t processIndex, int32_t controlIndex, int32_t maxChars, char* name);
RTASResult GetControlValue(int32_t processIndex, int32_t controlIndex, int32_t* controlValue);
RTASResult SetControlValue(int32_t processIndex, int32_t controlIndex, int32_t controlValue);
RTASResult GetControlValueText(int32_t processIndex, int32_t controlIndex, int32_t controlValue, int32_t maxChars,
                               char* text);
RTASResult GetNumChanges(int32_t processIndex, int32_t* count);
RTASResult GetBypassState(int32_t processIndex, int32_t* bypassed);

RTASResult GetNumChunks(int32_t processIndex, int32_t* count);
RTASResult GetIndexedChunkID(int32_t processIndex, int32_t chunkPosition, uint32_t* chunkID);
RTASResult GetChunkSize(int32_t processIndex, uint32_t chunkID, int32_t* size);
RTASResult GetChunk(int32_t processIndex, uint32_t chunkID, void* buffer, int32_t bufferLength);
RTASResult SetChunk(int32_t processIndex, uint32_t chunkID, const void* buffer, int32_t bufferLength);
RTASResult CompareActiveChunk(int32_t processIndex, const void* buffer, int32_t bufferLength, int32_t* isEqual);

RTASResult RenderAudio(int32_t processIndex, const float* const* inputs, float* const* outputs, int32_t numFrames);

RTASResult GetEditorSize(int32_t processIndex, int32_t* width, int32_t* height);
RTASResult OpenEditor(int32_t processIndex);
RTASResult CloseEditor(int32_t processIndex);
RTASResult EditorMouseDown(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
RTASResult EditorMouseUp(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
RTASResult EditorMouseDrag(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
RTASResult EditorMouseDoubleClick(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers);
RTASResult EditorMouseWheel(int32_t processIndex, int32_t x, int32_t y, uint32_t modifiers, int32_t notches);
RTASResult EditorKeyDown(int32_t processIndex, int32_t x, int32_t y, int32_t key);
RTASResult EditorIdle(int32_t processIndex, RTASRect* redrawn);
RTASResult GetEditorPixels(int32_t processIndex, const RTASRect* area, uint32_t* pixels, int32_t maxPixels);
} // namespace rtas_host_calls

// The bundle's two entries, the table behind them, and its entries for the group,
// the effect types and the processes' lifetimes. The loaded group lives in one atomic
// pointer: set at the end of a successful load, cleared at the start of unload.

#include "RTASHostInterface.h"

#include "CEffectGroup.h"
#include "CProcessGroup.h"
#include "RTASHostCalls.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace rtas_host_calls
{
// Every dispatched call reads this pointer. It is stored only after the group is fully
// initialised, so null here always means not loaded.
std::atomic<CEffectGroup*> gLoadedGroup{nullptr};

std::size_t MaxChars(int32_t maxChars)
{
  if (maxChars < 0)
  {
    throw RTASError(kRTASBadArgument);
  }
  return static_cast<std::size_t>(maxChars);
}

// Exactly name.size() bytes plus a terminator are written, so the buffer must hold name.size() + 1
// bytes. Required rejects a null buffer even for an empty name.
RTASResult WriteName(const std::string& name, char* buffer)
{
  char& first = Required(buffer);
  std::memcpy(&first, name.data(), name.size());
  buffer[name.size()] = '\0';
  return static_cast<RTASResult>(name.size());
}

CEffectProcess& ProcessAt(CEffectGroup& group, int32_t processIndex)
{
  return group.GetProcesses().Find(processIndex);
}

CPluginControl& ControlAt(CEffectGroup& group, int32_t processIndex, int32_t controlIndex)
{
  CPluginControl* control = ProcessAt(group, processIndex).GetControl(controlIndex);
  if (!control)
  {
    throw RTASError(kRTASNoSuchControl);
  }
  return *control;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
int32_t ToInt32(long value)
{
  if (value < std::numeric_limits<int32_t>::min())
  {
    return std::numeric_limits<int32_t>::min();
  }
  return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(value);
}
} // namespace rtas_host_calls

namespace
{
using namespace rtas_host_calls;

std::mutex gLoadMutex; // keeps a load and an unload apart should a host overlap them

// A null from the group's lookup becomes kRTASNoSuchType, so callers always get a usable
// reference.
CEffectType& TypeAt(const CEffectGroup& group, int32_t typeIndex)
{
  CEffectType* type = group.GetEffectType(typeIndex);
  if (!type)
  {
    throw RTASError(kRTASNoSuchType);
  }
  return *type;
}

RTASResult GetMakerName(int32_t maxChars, char* name)
{
  return Dispatch([&](CEffectGroup& group) { return WriteName(group.GetMakerName(MaxChars(maxChars)), name); });
}

RTASResult GetMakerID(uint32_t* makerID)
{
  return Dispatch([&](CEffectGroup& group) {
    Required(makerID) = group.GetMakerID();
    return kRTASNoError;
  });
}

RTASResult GetPlugInName(int32_t maxChars, char* name)
{
  return Dispatch([&](CEffectGroup& group) { return WriteName(group.GetPlugInName(MaxChars(maxChars)), name); });
}

RTASResult GetVersion(uint32_t* version)
{
  return Dispatch([&](CEffectGroup& group) {
    Required(version) = group.GetVersion();
    return kRTASNoError;
  });
}

RTASResult GetGestalt(int32_t typeIndex, int32_t selector, int32_t* answer)
{
  return Dispatch([&](CEffectGroup& group) {
    // RTAS_NO_EFFECT_TYPE (-1) skips the lookup and passes a null type, so only the group is
    // asked; any other index must name a type.
    const CEffectType* type = typeIndex == RTAS_NO_EFFECT_TYPE ? nullptr : &TypeAt(group, typeIndex);
    Required(answer) = group.GetGestalt(selector, type);
    return kRTASNoError;
  });
}

RTASResult GetNumEffectTypes(int32_t* count)
{
  return Dispatch([&](CEffectGroup& group) {
    Required(count) = group.GetNumEffectTypes();
    return kRTASNoError;
  });
}

RTASResult GetEffectTypeInfo(int32_t typeIndex, RTASEffectTypeInfo* info)
{
  return Dispatch([&](CEffectGroup& group) {
    const CEffectType& type = TypeAt(group, typeIndex);
    RTASEffectTypeInfo& out = Required(info);
    out.typeID = type.GetTypeID();
    out.plugInID = type.GetPlugInID();
    out.makerID = type.GetMakerID();
    out.categoryCode = type.GetCategory();
    out.sampleRateFlags = type.GetSampleRateSupport();
    out.stemFormats[0] = type.GetInputStemFormat();
    out.stemFormats[1] = type.GetOutputStemFormat();
    out.stemFormats[2] = type.GetThirdStemFormat();
    out.numAudioInputs = type.GetNumAudioInputs();
    out.numAudioOutputs = type.GetNumAudioOutputs();
    return kRTASNoError;
  });
}

RTASResult GetEffectTypeName(int32_t typeIndex, int32_t maxChars, char* name)
{
  return Dispatch(
    [&](CEffectGroup& group) { return WriteName(TypeAt(group, typeIndex).GetTypeName(MaxChars(maxChars)), name); });
}

RTASResult CreateProcess(int32_t typeIndex)
{
  return Dispatch([&](CEffectGroup& group) {
    const CEffectType& type = TypeAt(group, typeIndex);
    // The unique_ptr frees the new process should an exception end the call before the process
    // list takes it. Adopt's result, the new process index, goes back to the host.
    std::unique_ptr<CEffectProcess> process(type.CreateCDSPProcess());
    return group.GetProcesses().Adopt(std::move(process), type);
  });
}

RTASResult InitializeProcess(int32_t processIndex)
{
  return Dispatch([&](CEffectGroup& group) {
    ProcessAt(group, processIndex).Initialize();
    return kRTASNoError;
  });
}

RTASResult FreeProcess(int32_t processIndex)
{
  return Dispatch([&](CEffectGroup& group) {
    group.GetProcesses().Free(processIndex);
    return kRTASNoError;
  });
}

// This is positional aggregate initialisation, so the entries must follow the field order of
// RTASHostInterface exactly. Entries added in later versions stay at the end.
const RTASHostInterface kHostInterface = {
  sizeof(RTASHostInterface),
  RTAS_HOST_INTERFACE_VERSION,
  GetMakerName,
  GetMakerID,
  GetPlugInName,
  GetVersion,
  GetGestalt,
  GetNumEffectTypes,
  GetEffectTypeInfo,
  GetEffectTypeName,
  CreateProcess,
  InitializeProcess,
  FreeProcess,
  rtas_host_calls::SetHostSettings,
  rtas_host_calls::GetNumControls,
  rtas_host_calls::GetControlInfo,
  rtas_host_calls::GetControlName,
  rtas_host_calls::GetControlValue,
  rtas_host_calls::SetControlValue,
  rtas_host_calls::GetControlValueText,
  rtas_host_calls::GetNumChunks,
  rtas_host_calls::GetIndexedChunkID,
  rtas_host_calls::GetChunkSize,
  rtas_host_calls::GetChunk,
  rtas_host_calls::SetChunk,
  rtas_host_calls::CompareActiveChunk,
  rtas_host_calls::GetNumChanges,
  rtas_host_calls::GetBypassState,
  rtas_host_calls::RenderAudio,
  rtas_host_calls::GetEditorSize,
  rtas_host_calls::OpenEditor,
  rtas_host_calls::CloseEditor,
  rtas_host_calls::EditorMouseDown,
  rtas_host_calls::EditorMouseUp,
  rtas_host_calls::EditorMouseDrag,
  rtas_host_calls::EditorMouseDoubleClick,
  rtas_host_calls::EditorMouseWheel,
  rtas_host_calls::EditorKeyDown,
  rtas_host_calls::EditorIdle,
  rtas_host_calls::GetEditorPixels,
  rtas_host_calls::SetHostSampleRate,
  rtas_host_calls::GetLatency,
};
} // namespace

extern "C" RTAS_EXPORT RTASResult NewMachOPlugIn(const RTASHostInterface** hostInterface)
{
  // With no out-pointer there is nowhere to report the table, so the call is refused before
  // anything else is done.
  if (!hostInterface)
  {
    return kRTASBadArgument;
  }
  *hostInterface = nullptr;
  // The host's pointer was cleared above and is set only after the group is published, so every
  // failure path leaves it null.
  try
  {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    // A second load while a group is published is refused, and the loaded group is left as it was.
    if (gLoadedGroup.load())
    {
      return kRTASWrongState;
    }
    std::unique_ptr<CProcessGroup> group(CProcessGroup::CreateProcessGroup());
    // The plug-in's group must be a CEffectGroup. Otherwise the unique_ptr deletes it and nothing
    // stays loaded.
    auto* effectGroup = dynamic_cast<CEffectGroup*>(group.get());
    if (!effectGroup)
    {
      return kRTASCreateFailed;
    }
    // Initialize runs before the group is published, so no dispatched call can see a half-built
    // group. If Initialize throws, the unique_ptr deletes the group.
    group->Initialize();
    // An Initialize override that skipped the base's leaves no critical section.
    if (!group->HasCriticalSection())
    {
      return kRTASWrongState;
    }
    // The group leaves the unique_ptr only once every check has passed; from here the published
    // pointer owns it until CloseMachOPlugIn.
    group.release();
    gLoadedGroup.store(effectGroup);
    *hostInterface = &kHostInterface;
    return kRTASNoError;
  }
  catch (...)
  {
    return ResultCodeOfCurrentException();
  }
}

extern "C" RTAS_EXPORT RTASResult CloseMachOPlugIn(void)
{
  try
  {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    // Unpublishing comes first, so calls that arrive from now on get kRTASNotLoaded instead of
    // reaching a group that is being torn down.
    std::unique_ptr<CEffectGroup> group(gLoadedGroup.exchange(nullptr));
    if (!group)
    {
      return kRTASNotLoaded;
    }
    {
      // Instances the host left behind go before the types they came from.
      std::lock_guard<std::recursive_mutex> section(group->GetCriticalSection());
      group->GetProcesses().FreeAll();
    }
    // The inner block has already released the section, which the group provides, before the group
    // itself is deleted.
    group.reset();
    return kRTASNoError;
  }
  catch (...)
  {
    // An exception thrown while freeing the processes or deleting the group becomes a result code;
    // the group was already unpublished.
    return ResultCodeOfCurrentException();
  }
}

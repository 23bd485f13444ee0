/*
 * Implements the process table as a map from index to shared process, guarded by a mutex held only
 * for each look-up or change. Indices come from a counter that only rises, and deleting a process
 * happens outside the lock.
 */
#include "CProcessTable.h"

#include "RTASError.h"

#include <limits>
#include <utility>

int32_t CProcessTable::Adopt(std::unique_ptr<CEffectProcess> process, const CEffectType& type)
{
  if (!process)
  {
    throw RTASError(kRTASCreateFailed);
  }
  // Refuses once the counter reaches INT32_MAX, so the last index handed out is INT32_MAX - 1 and
  // no index wraps round to one in use.
  if (mNextIndex == std::numeric_limits<int32_t>::max())
  {
    throw RTASError(kRTASWrongState);
  }
  const int32_t index = mNextIndex;
  process->mProcessIndex = index;
  process->mEffectType = &type;
  std::shared_ptr<CEffectProcess> shared(std::move(process));
  {
    std::lock_guard<std::mutex> lock(mMapMutex);
    mProcesses.emplace(index, std::move(shared));
  }
  // Advanced only after the insert. If emplace throws, the shared pointer deletes the process and
  // the index stays unused.
  ++mNextIndex;
  return index;
}

CEffectProcess& CProcessTable::Find(int32_t index) const
{
  CEffectProcess* process = Lookup(index);
  if (!process)
  {
    throw RTASError(kRTASNoSuchProcess);
  }
  return *process;
}

CEffectProcess* CProcessTable::Lookup(int32_t index) const
{
  std::lock_guard<std::mutex> lock(mMapMutex);
  const auto found = mProcesses.find(index);
  // The raw pointer stays valid only until Free, which callers run inside the same critical
  // section.
  return found == mProcesses.end() ? nullptr : found->second.get();
}

std::shared_ptr<CEffectProcess> CProcessTable::Share(int32_t index) const
{
  std::lock_guard<std::mutex> lock(mMapMutex);
  const auto found = mProcesses.find(index);
  return found == mProcesses.end() ? nullptr : found->second;
}

void CProcessTable::Free(int32_t index)
{
  std::shared_ptr<CEffectProcess> process;
  {
    std::lock_guard<std::mutex> lock(mMapMutex);
    const auto found = mProcesses.find(index);
    if (found == mProcesses.end())
    {
      throw RTASError(kRTASNoSuchProcess);
    }
    process = std::move(found->second);
    mProcesses.erase(found);
  }
  // Deleted here, outside the map's lock, unless a render still holds it.
  process.reset();
}

void CProcessTable::FreeAll()
{
  for (;;)
  {
    int32_t index;
    {
      std::lock_guard<std::mutex> lock(mMapMutex);
      if (mProcesses.empty())
      {
        return;
      }
      // Takes the lowest index and drops the lock before Free, which locks the map itself.
      index = mProcesses.begin()->first;
    }
    Free(index);
  }
}

std::size_t CProcessTable::GetCount() const
{
  std::lock_guard<std::mutex> lock(mMapMutex);
  return mProcesses.size();
}

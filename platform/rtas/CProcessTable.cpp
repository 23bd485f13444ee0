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
  if (mNextIndex == std::numeric_limits<int32_t>::max())
  {
    throw RTASError(kRTASWrongState);
  }
  const int32_t index = mNextIndex;
  process->mProcessIndex = index;
  process->mEffectType = &type;
  mProcesses.emplace(index, std::move(process));
  ++mNextIndex;
  return index;
}

CEffectProcess& CProcessTable::Find(int32_t index) const
{
  const auto found = mProcesses.find(index);
  if (found == mProcesses.end())
  {
    throw RTASError(kRTASNoSuchProcess);
  }
  return *found->second;
}

void CProcessTable::Free(int32_t index)
{
  const auto found = mProcesses.find(index);
  if (found == mProcesses.end())
  {
    throw RTASError(kRTASNoSuchProcess);
  }
  std::unique_ptr<CEffectProcess> process = std::move(found->second);
  mProcesses.erase(found);
}

void CProcessTable::FreeAll()
{
  while (!mProcesses.empty())
  {
    Free(mProcesses.begin()->first);
  }
}

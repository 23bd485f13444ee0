// Built only when zita-convolver is installed; used through its public interface.
#include "EnginePeers.h"

#include <zita-convolver.h>

#include <cstring>
#include <stdexcept>

namespace bench
{
struct ZitaPeer::Impl
{
  Convproc conv;
  int block = 0;
};

ZitaPeer::ZitaPeer(const std::vector<float>& taps, int block) : mImpl(new Impl)
{
  mImpl->block = block;
  const unsigned size = static_cast<unsigned>(taps.size());
  // One level: partition = quantum = block, so nothing runs in a helper thread and
  // every block's output is ready when process() returns.
  if (mImpl->conv.configure(1, 1, size, block, block, block, 0.0f) != 0)
    throw std::runtime_error("zita-convolver: configure failed");
  std::vector<float> copy(taps);
  if (mImpl->conv.impdata_create(0, 0, 1, copy.data(), 0, static_cast<int>(size)) != 0)
    throw std::runtime_error("zita-convolver: impdata_create failed");
  if (mImpl->conv.start_process(0, 0) != 0) throw std::runtime_error("zita-convolver: start_process failed");
}

ZitaPeer::~ZitaPeer()
{
  mImpl->conv.stop_process();
  while (!mImpl->conv.check_stop())
  {
  }
  mImpl->conv.cleanup();
}

void ZitaPeer::Process(const float* in, float* out)
{
  std::memcpy(mImpl->conv.inpdata(0), in, sizeof(float) * mImpl->block);
  mImpl->conv.process(true);
  std::memcpy(out, mImpl->conv.outdata(0), sizeof(float) * mImpl->block);
}
} // namespace bench

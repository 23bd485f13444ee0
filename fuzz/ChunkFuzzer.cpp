// The saved-state record through the host library's entries: restores and compares of
// arbitrary records (any total size, IDs, buffer length and alignment), saves into
// buffers of any size, and host control changes, in any order. Afterwards the instance
// must still be usable and consistent: every value lies in its parameter's range and
// agrees with its host control, the record compares equal and restores to itself, and
// the instance renders finite audio.
//
// Two instances: one in a host without a control-token service (the library hands
// every value the plug-in writes back at once, so a restore passes each value through
// its control) and one in a host with a service that answers nothing.
//
// Input: a byte choosing the instance, then a sequence of operations, each an opcode
// byte and its arguments (FuzzInput). Every input starts from the defaults, so that it
// replays alone.
#include "FuzzCheck.h"
#include "RTASHostInterface.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kChunkID = RTAS_FOUR_CHAR_CODE('z', 'k', 'v', 'p');
constexpr uint32_t kMakerID = RTAS_FOUR_CHAR_CODE('z', 'k', 'm', 'q');
constexpr uint32_t kTypeID = RTAS_FOUR_CHAR_CODE('E', 'F', 'N', '1');
constexpr int kHeader = 56;
constexpr int kRecordSize = 56 + 14 * 8;
constexpr int kNumControls = 14; // bypass, then parameters 0 to 12
constexpr int kNumValues = 14;   // parameters 0 to 13
constexpr int kFrames = 64;

const RTASHostInterface* gApi = nullptr;
int32_t gProcesses[2] = {-1, -1};  // without, with a token service
std::vector<uint8_t> gDefaults[2]; // the record of each new instance
RTASControlInfo gControls[kNumControls + 1];
int32_t gProcess = -1; // the one the current input works on

// The record as the host saves it.
std::vector<uint8_t> Save()
{
  std::vector<uint32_t> words(kRecordSize / 4);
  FUZZ_CHECK(gApi->GetChunk(gProcess, kChunkID, words.data(), kRecordSize) == kRTASNoError);
  std::vector<uint8_t> bytes(kRecordSize);
  std::memcpy(bytes.data(), words.data(), kRecordSize);
  return bytes;
}

RTASResult Restore(const std::vector<uint8_t>& record)
{
  std::vector<uint32_t> words((record.size() + 3) / 4);
  std::memcpy(words.data(), record.data(), record.size());
  return gApi->SetChunk(gProcess, kChunkID, words.data(), static_cast<int32_t>(record.size()));
}

double ValueAt(const std::vector<uint8_t>& record, int i)
{
  double v;
  std::memcpy(&v, record.data() + kHeader + 8 * i, 8);
  return v;
}

// The host's buffer for a restore or compare, built from the input.
struct HostBuffer
{
  std::vector<uint8_t> memory; // exactly as large as the buffer the call may read
  const void* pointer = nullptr;
  int32_t length = 0;
};

HostBuffer MakeRecord(FuzzInput& in, uint8_t flags, uint32_t& callChunkID)
{
  const int dataLength = in.Take<uint8_t>() % (8 * kNumValues + 17); // up to two values beyond
  int32_t size = kHeader + dataLength;
  uint32_t maker = kMakerID, product = kChunkID, recordChunkID = kChunkID;
  if (flags & 0x01) size = in.Take<int32_t>();
  if (flags & 0x02) maker = in.Take<uint32_t>();
  if (flags & 0x04) product = in.Take<uint32_t>();
  if (flags & 0x08) recordChunkID = in.Take<uint32_t>();
  callChunkID = (flags & 0x10) ? in.Take<uint32_t>() : kChunkID;
  const int recordBytes = kHeader + dataLength;
  // The length passed never exceeds what is there: a host that lies is not tested.
  int32_t length = recordBytes;
  if (flags & 0x20) length = in.Take<int16_t>();
  const int allocated = length > recordBytes ? length : recordBytes;
  const bool misaligned = flags & 0x40;

  HostBuffer b;
  b.memory.assign(static_cast<size_t>(allocated) + (misaligned ? 1 : 0), 0);
  uint8_t* record = b.memory.data() + (misaligned ? 1 : 0);
  const int32_t version = 1;
  std::memcpy(record + 0, &size, 4);
  std::memcpy(record + 4, &version, 4);
  std::memcpy(record + 8, &maker, 4);
  std::memcpy(record + 12, &product, 4);
  std::memcpy(record + 16, &kTypeID, 4);
  std::memcpy(record + 20, &recordChunkID, 4);
  in.TakeBytes(record + kHeader, static_cast<size_t>(allocated - kHeader));
  b.pointer = (flags & 0x80) ? nullptr : record;
  b.length = length;
  return b;
}

bool Refusal(RTASResult r)
{
  return r == kRTASBadChunk || r == kRTASBadArgument;
}

void RestoreOp(FuzzInput& in)
{
  uint32_t callChunkID = 0;
  const HostBuffer b = MakeRecord(in, in.Take<uint8_t>(), callChunkID);
  const RTASResult r = gApi->SetChunk(gProcess, callChunkID, b.pointer, b.length);
  FUZZ_CHECK(r == kRTASNoError || Refusal(r));
}

void CompareOp(FuzzInput& in)
{
  uint32_t unused = 0;
  const HostBuffer b = MakeRecord(in, in.Take<uint8_t>() & ~0x10, unused);
  int32_t equal = -1;
  const RTASResult r = gApi->CompareActiveChunk(gProcess, b.pointer, b.length, &equal);
  FUZZ_CHECK(r == kRTASNoError || Refusal(r));
  FUZZ_CHECK(r != kRTASNoError || equal == 0 || equal == 1);
}

// A save into a buffer of exactly `length` bytes: nothing is written outside it, and a
// refused save writes neither the size nor the data.
void SaveOp(FuzzInput& in)
{
  const int length = in.Take<uint16_t>() % 400;
  const uint32_t chunkID = (in.Take<uint8_t>() & 1) ? in.Take<uint32_t>() : kChunkID;
  std::vector<uint8_t> buffer(static_cast<size_t>(length) + 1, 0xA5); // the last byte is a guard
  const RTASResult r = gApi->GetChunk(gProcess, chunkID, buffer.data(), length);
  const bool fits = chunkID == kChunkID && length >= kRecordSize;
  FUZZ_CHECK(fits ? r == kRTASNoError : r == kRTASBadChunk);
  int from = 0; // the bytes from here to the end must be untouched
  if (r == kRTASNoError)
  {
    int32_t size = 0;
    std::memcpy(&size, buffer.data(), 4);
    FUZZ_CHECK(size == kRecordSize);
    from = kRecordSize;
  }
  else if (length >= kHeader)
  {
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(buffer[i] == 0xA5);
    from = kHeader;
  }
  for (int i = from; i <= length; ++i) FUZZ_CHECK(buffer[static_cast<size_t>(i)] == 0xA5);
}

void ControlOp(FuzzInput& in)
{
  const int32_t control = in.Take<uint8_t>() % (kNumControls + 2); // 0 and 15 have no control
  const int32_t value = in.Take<int32_t>();
  const RTASResult r = gApi->SetControlValue(gProcess, control, value);
  FUZZ_CHECK(control >= 1 && control <= kNumControls ? r == kRTASNoError : r == kRTASNoSuchControl);
}

void SizeOp(FuzzInput& in)
{
  const uint32_t chunkID = (in.Take<uint8_t>() & 1) ? in.Take<uint32_t>() : kChunkID;
  int32_t size = -1;
  const RTASResult r = gApi->GetChunkSize(gProcess, chunkID, &size);
  FUZZ_CHECK(chunkID == kChunkID ? (r == kRTASNoError && size == kRecordSize) : r == kRTASBadChunk);
}

// The control value that stands for a plain value, by the library's conversions.
int32_t ControlOfPlain(const RTASControlInfo& info, double plain)
{
  const double x = plain < info.minimum ? info.minimum : plain > info.maximum ? info.maximum : plain;
  if (info.controlClass == kRTASControlList)
    return static_cast<int32_t>(std::trunc(std::trunc(x) / info.maximum * 4294967295.0 - 2147483648.0));
  const double t = (x - info.minimum) / (info.maximum - info.minimum);
  return static_cast<int32_t>(std::floor((-2147483648.0 + t * 4294967295.0) + 0.5));
}

// The plain value a control value stands for, by the library's conversions.
double PlainOfControl(const RTASControlInfo& info, int32_t v)
{
  const double t = (v + 2147483648.0) / 4294967295.0;
  if (info.controlClass == kRTASControlList) return std::floor(info.minimum + t * (info.maximum - info.minimum) + 0.5);
  return info.minimum + t * (info.maximum - info.minimum);
}

// A control and its parameter agree when the control holds the value that stands for
// the plain value, or (a list control, whose values the host may set between entries)
// the plain value is the entry the control's value stands for.
bool Agree(const RTASControlInfo& info, double plain, int32_t controlValue)
{
  return controlValue == ControlOfPlain(info, plain) ||
         (info.controlClass == kRTASControlList && plain == PlainOfControl(info, controlValue));
}

int32_t CompareWith(const std::vector<uint8_t>& record)
{
  std::vector<uint32_t> words(kRecordSize / 4);
  std::memcpy(words.data(), record.data(), kRecordSize);
  int32_t equal = -1;
  FUZZ_CHECK(gApi->CompareActiveChunk(gProcess, words.data(), kRecordSize, &equal) == kRTASNoError);
  return equal;
}

void CheckConsistent(bool valuesComeBack)
{
  const std::vector<uint8_t> record = Save();
  for (int i = 0; i < kNumValues; ++i)
  {
    const double v = ValueAt(record, i);
    if (i + 2 > kNumControls)
    {
      FUZZ_CHECK(v >= 0.0 && v <= 1.0); // slot 13: no control, the framework's default range
      continue;
    }
    const RTASControlInfo& info = gControls[i + 2];
    FUZZ_CHECK(v >= info.minimum && v <= info.maximum);
    int32_t controlValue = 0;
    FUZZ_CHECK(gApi->GetControlValue(gProcess, i + 2, &controlValue) == kRTASNoError);
    FUZZ_CHECK(Agree(info, v, controlValue));
    // Without a token service every value has come back through its control.
    FUZZ_CHECK(!valuesComeBack || v == PlainOfControl(info, controlValue));
  }
  FUZZ_CHECK(CompareWith(record) == 1);
  // The record restores to itself: exactly, unless each value comes back through its
  // control, which may change its last digits once.
  FUZZ_CHECK(Restore(record) == kRTASNoError);
  std::vector<uint8_t> restored = Save();
  if (valuesComeBack)
  {
    FUZZ_CHECK(CompareWith(record) == 1);
    FUZZ_CHECK(Restore(restored) == kRTASNoError);
  }
  FUZZ_CHECK(Save() == restored);
  FUZZ_CHECK(valuesComeBack || restored == record);

  float input[kFrames], output[kFrames];
  for (int i = 0; i < kFrames; ++i) input[i] = 0.5f * std::sin(0.3f * i);
  const float* ins[1] = {input};
  float* outs[1] = {output};
  FUZZ_CHECK(gApi->RenderAudio(gProcess, ins, outs, kFrames) == kRTASNoError);
  for (float s : output) FUZZ_CHECK(std::isfinite(s));
}

void IgnoreToken(void*, int32_t, int32_t, int32_t, int32_t) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  FUZZ_CHECK(NewMachOPlugIn(&gApi) == kRTASNoError);
  const RTASHostSettings settings[2] = {{1, 512, nullptr, nullptr}, {1, 512, IgnoreToken, nullptr}};
  for (int k = 0; k < 2; ++k)
  {
    FUZZ_CHECK(gApi->SetHostSettings(&settings[k]) == kRTASNoError);
    gProcess = gProcesses[k] = gApi->CreateProcess(0);
    FUZZ_CHECK(gProcess >= 0);
    FUZZ_CHECK(gApi->InitializeProcess(gProcess) == kRTASNoError);
    gDefaults[k] = Save();
  }
  for (int c = 1; c <= kNumControls; ++c) FUZZ_CHECK(gApi->GetControlInfo(gProcess, c, &gControls[c]) == kRTASNoError);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput in(data, size);
  const int k = in.Take<uint8_t>() & 1;
  gProcess = gProcesses[k];
  FUZZ_CHECK(Restore(gDefaults[k]) == kRTASNoError);
  while (in.Remaining() > 0)
  {
    switch (in.Take<uint8_t>() % 5)
    {
      case 0: RestoreOp(in); break;
      case 1: CompareOp(in); break;
      case 2: SaveOp(in); break;
      case 3: ControlOp(in); break;
      default: SizeOp(in); break;
    }
  }
  CheckConsistent(k == 0);
  return 0;
}

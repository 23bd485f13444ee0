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
// Input: a byte choosing the instance, then up to kMaxOperations operations, each an
// opcode byte and its arguments (FuzzInput). Both instances live for the whole run, as
// in a host; every input starts them from the same state, so that it replays alone:
// the default record restored, the bypass off and the processing state (filter and
// amplifier histories, meters) as it stood when the instance was new. At start-up a
// used instance so started must render exactly what a new one renders. An input whose
// calls were all refused or read-only must leave that state as it was; it is checked
// for that alone (the start state itself is checked once, at start-up), and the next
// input finds the instance still started.
#include "DroskavelProbe.h"
#include "FuzzCheck.h"
#include "IPlugProcess.h"
#include "RTASHostCalls.h"
#include "RTASHostInterface.h"

#include <array>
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
constexpr int kFrames = 32;      // one block through the whole chain

void IgnoreToken(void*, int32_t, int32_t, int32_t, int32_t) {}

// Every restore replaces the whole state, so longer sequences reach nothing new; a cap
// keeps each input quick.
constexpr int kMaxOperations = 8;

// What a block leaves behind in the plug-in besides its parameters; the convolution
// engines start afresh with every restore.
struct ProcessingState
{
  EQSTATE eq;
  Amp stage1, stage2, stage3;
  Biquad lowpass, highpass, gateSmoother, lowCut, voicing, depth;
  double inputMeter, outputMeter;

  static ProcessingState Of(DroskavelProbe& p)
  {
    return {p.EQ(),           p.Stage1(), p.Stage2(),  p.Stage3(),      p.Lowpass(),         p.Highpass(),
            p.GateSmoother(), p.LowCut(), p.Voicing(), p.DepthFilter(), p.InputMeterLevel(), p.OutputMeterLevel()};
  }
  void Into(DroskavelProbe& p) const
  {
    p.EQ() = eq;
    p.Stage1() = stage1;
    p.Stage2() = stage2;
    p.Stage3() = stage3;
    p.Lowpass() = lowpass;
    p.Highpass() = highpass;
    p.GateSmoother() = gateSmoother;
    p.LowCut() = lowCut;
    p.Voicing() = voicing;
    p.DepthFilter() = depth;
    p.InputMeterLevel() = inputMeter;
    p.OutputMeterLevel() = outputMeter;
  }
};

const RTASHostInterface* gApi = nullptr;
const RTASHostSettings kSettings[2] = {{1, 512, nullptr, nullptr}, {1, 512, IgnoreToken, nullptr}};
int32_t gProcesses[2] = {-1, -1}; // without, with a token service
// A whole record, aligned to 4 bytes as the host hands it over; no heap, so that the
// harness's own bookkeeping costs little per input.
struct Record
{
  alignas(4) uint8_t bytes[kRecordSize] = {}; // a save leaves the name's bytes alone
  bool operator==(const Record& other) const { return std::memcmp(bytes, other.bytes, kRecordSize) == 0; }
};
Record gDefaults[2];       // the record of each new instance
ProcessingState gStart[2]; // the processing state of each new instance
Record gStartRecord[2];    // the record and the control values as every input starts
std::array<int32_t, kNumControls + 1> gStartControls[2];
bool gPristine[2] = {}; // still exactly as an input starts: no operation took, nothing rendered
RTASControlInfo gControls[kNumControls + 1];
int32_t gProcess = -1; // the one the current input works on

// The record as the host saves it.
Record Save()
{
  Record r;
  FUZZ_CHECK(gApi->GetChunk(gProcess, kChunkID, r.bytes, kRecordSize) == kRTASNoError);
  return r;
}

RTASResult Restore(const Record& record)
{
  return gApi->SetChunk(gProcess, kChunkID, record.bytes, kRecordSize);
}

double ValueAt(const Record& record, int i)
{
  double v;
  std::memcpy(&v, record.bytes + kHeader + 8 * i, 8);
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

// Each operation returns whether it may have changed the instance's state.
bool RestoreOp(FuzzInput& in)
{
  uint32_t callChunkID = 0;
  const HostBuffer b = MakeRecord(in, in.Take<uint8_t>(), callChunkID);
  const RTASResult r = gApi->SetChunk(gProcess, callChunkID, b.pointer, b.length);
  FUZZ_CHECK(r == kRTASNoError || Refusal(r));
  return r == kRTASNoError;
}

bool CompareOp(FuzzInput& in)
{
  uint32_t unused = 0;
  const HostBuffer b = MakeRecord(in, in.Take<uint8_t>() & ~0x10, unused);
  int32_t equal = -1;
  const RTASResult r = gApi->CompareActiveChunk(gProcess, b.pointer, b.length, &equal);
  FUZZ_CHECK(r == kRTASNoError || Refusal(r));
  FUZZ_CHECK(r != kRTASNoError || equal == 0 || equal == 1);
  return false;
}

// A save into a buffer of exactly `length` bytes: nothing is written outside it, and a
// refused save writes neither the size nor the data.
bool SaveOp(FuzzInput& in)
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
  return false;
}

bool ControlOp(FuzzInput& in)
{
  const int32_t control = in.Take<uint8_t>() % (kNumControls + 2); // 0 and 15 have no control
  const int32_t value = in.Take<int32_t>();
  const RTASResult r = gApi->SetControlValue(gProcess, control, value);
  FUZZ_CHECK(control >= 1 && control <= kNumControls ? r == kRTASNoError : r == kRTASNoSuchControl);
  return r == kRTASNoError;
}

bool SizeOp(FuzzInput& in)
{
  const uint32_t chunkID = (in.Take<uint8_t>() & 1) ? in.Take<uint32_t>() : kChunkID;
  int32_t size = -1;
  const RTASResult r = gApi->GetChunkSize(gProcess, chunkID, &size);
  FUZZ_CHECK(chunkID == kChunkID ? (r == kRTASNoError && size == kRecordSize) : r == kRTASBadChunk);
  return false;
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
  if (info.controlClass == kRTASControlList)
    return std::floor(info.minimum + t * (info.maximum - info.minimum) + 0.5);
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

int32_t CompareWith(const Record& record)
{
  int32_t equal = -1;
  FUZZ_CHECK(gApi->CompareActiveChunk(gProcess, record.bytes, kRecordSize, &equal) == kRTASNoError);
  return equal;
}

using Block = std::array<float, kFrames>;

Block RenderCheckSignal()
{
  Block input, output;
  for (int i = 0; i < kFrames; ++i) input[i] = 0.5f * std::sin(0.3f * i);
  const float* ins[1] = {input.data()};
  float* outs[1] = {output.data()};
  FUZZ_CHECK(gApi->RenderAudio(gProcess, ins, outs, kFrames) == kRTASNoError);
  return output;
}

void CheckConsistent(bool valuesComeBack)
{
  const Record record = Save();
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
  const Record restored = Save();
  if (valuesComeBack)
  {
    FUZZ_CHECK(CompareWith(record) == 1);
    FUZZ_CHECK(Restore(restored) == kRTASNoError);
  }
  FUZZ_CHECK(Save() == restored);
  FUZZ_CHECK(valuesComeBack || restored == record);

  for (float s : RenderCheckSignal()) FUZZ_CHECK(std::isfinite(s));
}

// The plug-in object behind a process: the harness's own way in, to reset what the
// host's entries cannot.
DroskavelProbe Probe(int32_t process)
{
  CEffectGroup* group = rtas_host_calls::gLoadedGroup.load();
  FUZZ_CHECK(group != nullptr);
  auto& p = dynamic_cast<IPlugProcess&>(rtas_host_calls::ProcessAt(*group, process));
  return DroskavelProbe(*static_cast<Droskavel*>(p.GetPlug()));
}

// Everything a host sets: the default record and the bypass off.
void RestoreDefaults(int k)
{
  gProcess = gProcesses[k];
  FUZZ_CHECK(Restore(gDefaults[k]) == kRTASNoError);
  FUZZ_CHECK(gApi->SetControlValue(gProcess, 1, gControls[1].defaultValue) == kRTASNoError);
}

// The start of every input; an instance that no input has changed since is there.
void Start(int k)
{
  gProcess = gProcesses[k];
  if (gPristine[k]) return;
  RestoreDefaults(k);
  DroskavelProbe probe = Probe(gProcess);
  gStart[k].Into(probe);
  gPristine[k] = true;
}

std::array<int32_t, kNumControls + 1> ControlValues()
{
  std::array<int32_t, kNumControls + 1> values{};
  for (int c = 1; c <= kNumControls; ++c) FUZZ_CHECK(gApi->GetControlValue(gProcess, c, &values[c]) == kRTASNoError);
  return values;
}

// A used instance, started as every input starts it, holds and renders what a new one
// does: the start leaves nothing of the inputs before.
void CheckStartIsFresh(int k)
{
  gProcess = gProcesses[k];
  Record loud = gDefaults[k];
  const double values[kNumValues] = {100, 100, 100, 3000, 400, 100, 0, 100, 100, 100, 1, 2, -10, 1};
  std::memcpy(loud.bytes + kHeader, values, sizeof values);
  FUZZ_CHECK(Restore(loud) == kRTASNoError);
  for (int i = 0; i < 8; ++i) RenderCheckSignal();
  FUZZ_CHECK(gApi->SetControlValue(gProcess, 1, 2147483647) == kRTASNoError);
  gPristine[k] = false;
  Start(k);
  const Record record = Save();
  const std::array<int32_t, kNumControls + 1> controls = ControlValues();
  const Block used = RenderCheckSignal();
  gPristine[k] = false;

  FUZZ_CHECK(gApi->SetHostSettings(&kSettings[k]) == kRTASNoError);
  gProcess = gApi->CreateProcess(0);
  FUZZ_CHECK(gProcess >= 0 && gApi->InitializeProcess(gProcess) == kRTASNoError);
  FUZZ_CHECK(Restore(gDefaults[k]) == kRTASNoError);
  FUZZ_CHECK(Save() == record);
  FUZZ_CHECK(ControlValues() == controls);
  const Block fresh = RenderCheckSignal();
  FUZZ_CHECK(std::memcmp(fresh.data(), used.data(), sizeof(float) * kFrames) == 0);
  FUZZ_CHECK(gApi->FreeProcess(gProcess) == kRTASNoError);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  FUZZ_CHECK(NewMachOPlugIn(&gApi) == kRTASNoError);
  for (int k = 0; k < 2; ++k)
  {
    FUZZ_CHECK(gApi->SetHostSettings(&kSettings[k]) == kRTASNoError);
    gProcess = gProcesses[k] = gApi->CreateProcess(0);
    FUZZ_CHECK(gProcess >= 0);
    FUZZ_CHECK(gApi->InitializeProcess(gProcess) == kRTASNoError);
    gDefaults[k] = Save();
    if (k == 0)
    {
      for (int c = 1; c <= kNumControls; ++c)
        FUZZ_CHECK(gApi->GetControlInfo(gProcess, c, &gControls[c]) == kRTASNoError);
    }
    RestoreDefaults(k);
    DroskavelProbe probe = Probe(gProcess);
    gStart[k] = ProcessingState::Of(probe);
  }
  for (int k = 0; k < 2; ++k)
  {
    CheckStartIsFresh(k);
    // The state every input starts from, checked once here: an input that changes
    // nothing needs no check of its own.
    Start(k);
    gStartRecord[k] = Save();
    gStartControls[k] = ControlValues();
    CheckConsistent(k == 0);
    gPristine[k] = false;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput in(data, size);
  const int k = in.Take<uint8_t>() & 1;
  Start(k);
  bool changed = false;
  for (int n = 0; n < kMaxOperations && in.Remaining() > 0; ++n)
  {
    switch (in.Take<uint8_t>() % 5)
    {
      case 0: changed = RestoreOp(in) || changed; break;
      case 1: changed = CompareOp(in) || changed; break;
      case 2: changed = SaveOp(in) || changed; break;
      case 3: changed = ControlOp(in) || changed; break;
      default: changed = SizeOp(in) || changed; break;
    }
  }
  if (!changed)
  {
    // Refused and read-only calls leave the state as it was.
    FUZZ_CHECK(Save() == gStartRecord[k]);
    FUZZ_CHECK(ControlValues() == gStartControls[k]);
    return 0;
  }
  gPristine[k] = false;
  CheckConsistent(k == 0);
  return 0;
}

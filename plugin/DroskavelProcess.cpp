// The per-block amplifier chain. Runs on the audio thread while the framework holds
// the plug-in mutex; takes no lock of its own and allocates nothing.
#include "Droskavel.h"

#include "IGraphics.h"
#include "OffsetSignal.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kPreGain[2] = {0.75, 2.2};     // per preamp model
constexpr double kDepthFactor[2] = {0.7, 0.6};  // per preamp model
constexpr double kMeterFactor[2] = {0.6, 0.05}; // rising (peak at or above level), falling

// Narrows the block to floats packed at the start of the same memory. Each double is
// read before any float lands on it, since float k overlaps only doubles below k/2+1.
float* PackFloatsInPlace(double* buffer, int nFrames)
{
  unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
  for (int k = 0; k < nFrames; ++k)
  {
    double d;
    std::memcpy(&d, bytes + sizeof(double) * k, sizeof d);
    const float f = static_cast<float>(d);
    std::memcpy(bytes + sizeof(float) * k, &f, sizeof f);
  }
  return reinterpret_cast<float*>(buffer);
}

void UpdateMeter(double& level, double peak)
{
  const double a = kMeterFactor[level > peak ? 1 : 0];
  level = (1.0 - a) * level + peak * a;
}
} // namespace

void Droskavel::RunConvolution(WDL_ConvolutionEngine_Div& engine, double* buffer, int nFrames)
{
  float* packed = nFrames > 0 ? PackFloatsInPlace(buffer, nFrames) : reinterpret_cast<float*>(buffer);
  engine.Add(&packed, nFrames, 1);
  int ready = engine.Avail(nFrames);
  if (ready > nFrames) ready = nFrames;
  if (ready > 0)
  {
    const float* out = engine.Get()[0];
    for (int k = 0; k < ready; ++k) buffer[k] = out[k];
    engine.Advance(ready);
  }
}

void Droskavel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  double* in = inputs[0];
  double* out = outputs[0];
  const IParam* threshold = GetParam(kThreshold);
  const double preGain = kPreGain[mPreampModel == 1 ? 1 : 0];
  const double depthFactor = kDepthFactor[mPreampModel == 1 ? 1 : 0];

  double inPeak = 0.0, outPeak = 0.0;
  OffsetSignal offset;

  for (int i = 0; i < nFrames; ++i)
  {
    double x = in[i];
    // One non-finite sample would poison every recursive filter for good.
    if (!std::isfinite(x)) x = 0.0;

    if (threshold->Value() > -89.0)
    {
      const double target = std::fabs(x) > mGateThreshold ? 1.0 : 0.0;
      x = BiquadStep(mGateSmoother, target) * x;
    }

    x = x * mInputGain;
    in[i] = x;
    if (std::fabs(x) > inPeak) inPeak = std::fabs(x);

    double y = x + offset.Next();
    y = y * mGain;
    y = y * preGain;
    y = BiquadStep(mVoicingFilter, y);
    y = BiquadStep(mLowCutFilter, y);

    y = mAmpStage1.Filter(y, 0.0597964, 0.383333, kFilterPeak);
    y = mAmpStage1.Tube(y);
    y = mAmpStage2.Filter(y, 0.125248, 0.35, kFilterPeak) * 5.9375 * 2.0;
    y = mAmpStage1.Tube(y);
    y = mAmpStage3.Filter(y, 1.00101, 0.504943, kFilterLowpass) * 5.9375;
    y = mAmpStage1.Tube(y) * 5.9375;
    y = mAmpStage1.Tube(y);
    y = mAmpStage1.Tube(y);

    mEQ.low_gain = mBass;
    mEQ.mid_gain = mMid;
    mEQ.high_gain = mTreble;
    out[i] = do_3band(&mEQ, y);
  }

  RunConvolution(mPreampConvolver, out, nFrames);
  RunConvolution(mCabinetConvolver, out, nFrames);

  for (int i = 0; i < nFrames; ++i)
  {
    double r = out[i];
    if (mCabinet == 1 || mCabinet == 2) r = r * 1.3;
    r = (r * 3.0) * 0.75;
    const double o = BiquadStep(mDepthFilter, in[i]);
    r = r + (((o * -80.0) * mDepth) * 2.0) * depthFactor;
    r = (r * 0.4) * mMaster;
    r = mAmpStage1.Clip(r, mCrush + mCrush) * 0.5;
    r = BiquadStep(mHighpassFilter, r);
    r = BiquadStep(mLowpassFilter, r);
    out[i] = r;
    if (std::fabs(r) > outPeak) outPeak = std::fabs(r);
  }

  IGraphics* gui = GetGUI();
  UpdateMeter(mInputMeterLevel, inPeak);
  if (gui) gui->SetControlFromPlug(static_cast<int>(mInputMeterIdx), mInputMeterLevel);
  UpdateMeter(mOutputMeterLevel, outPeak);
  if (gui) gui->SetControlFromPlug(static_cast<int>(mOutputMeterIdx), mOutputMeterLevel);
}

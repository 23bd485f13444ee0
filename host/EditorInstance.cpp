/*
 * Builds an Instance only after checking that the interface offers the editor entries, then asks
 * the plug-in for its editor's size. When the plug-in reports no editor, or a width or height of
 * zero or less, the new instance is freed and Create returns null with the reason.
 */
#include "EditorInstance.h"

#include "Results.h"

std::unique_ptr<EditorInstance> EditorInstance::Create(const RTASHostInterface& api, int32_t maxBlockLength,
                                                       std::string& error, double sampleRate)
{
  if (!RTAS_HOST_INTERFACE_HAS(&api, GetEditorPixels))
  {
    error = "the bundle is too old for the editor (its interface has no editor entries)";
    return nullptr;
  }
  std::unique_ptr<Instance> instance = Instance::Create(api, maxBlockLength, error, sampleRate);
  if (!instance) return nullptr;
  std::unique_ptr<EditorInstance> editor(new EditorInstance(std::move(instance)));
  const RTASResult result = api.GetEditorSize(editor->Process(), &editor->mWidth, &editor->mHeight);
  if (result < 0 || editor->mWidth <= 0 || editor->mHeight <= 0)
  {
    error = result == kRTASNoEditor ? "the plug-in has no editor" : "cannot size the editor: " + ResultText(result);
    return nullptr;
  }
  return editor;
}

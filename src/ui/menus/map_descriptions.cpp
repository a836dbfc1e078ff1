// The maps' descriptions: their terms, the wrapping of a description over its lines, and the
// localised, self-hiding description label.

#include "ui/menus/map_descriptions.h"

#include <utility>

#include "ui/kit/panel_kit.h"
#include "ui/menus/side_screens.h"

namespace qm {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …
// Without fonts, a character of the interface's face is about this share of its size wide.
constexpr float kEstimatedAdvance = 0.55f;

}  // namespace

std::string MapDescriptionTerm(std::string_view id) { return "maps/" + std::string(id) + "/description"; }

std::vector<std::string> WrappedLabel::Wrap(std::string_view text, float maxWidth, int32_t maxLines,
                                            const std::function<float(std::string_view)>& width) {
  std::vector<std::string> lines;
  if (maxLines <= 0) return lines;
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    const size_t blank = text.find(' ', start);
    const size_t end = blank == std::string_view::npos ? text.size() : blank;
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string line;
  size_t next = 0;
  for (; next < words.size(); ++next) {
    std::string longer = line.empty() ? words[next] : line + " " + words[next];
    // A word wider than the whole line gets a line of its own rather than none.
    if (line.empty() || width(longer) <= maxWidth) {
      line = std::move(longer);
      continue;
    }
    if (static_cast<int32_t>(lines.size()) + 1 >= maxLines) break;  // `line` is the last one allowed
    lines.push_back(std::move(line));
    line = words[next];
  }
  if (next < words.size()) {
    // More words than lines: the last line ends in the ellipsis, losing the words it pushes out.
    while (width(line + std::string(kEllipsis)) > maxWidth && line.find(' ') != std::string::npos) {
      line.erase(line.rfind(' '));
    }
    line += kEllipsis;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void WrappedLabel::Draw(DrawList& list, const RenderContext& context) {
  if (text.empty() || maxLines <= 0) return;
  const float maxWidth = LocalRect().w;
  if (!(maxWidth > 0.0f)) return;
  const float scale = list.transform().UniformScale();
  const TextStyle& s = style;
  auto width = [&context, scale, &s](std::string_view line) {
    if (context.textMeasure != nullptr && scale > 0.0f) {
      return context.textMeasure->Measure(line, s.size * scale, s.bold).x / scale;
    }
    return kEstimatedAdvance * s.size * static_cast<float>(CharacterCount(line));
  };
  std::vector<std::string> lines = Wrap(text, maxWidth, maxLines, width);
  // Each line is drawn as the plain label draws its one line, at the top of the rectangle moved
  // down by the lines before it.
  std::string whole = std::move(text);
  const TextVAlign valign = style.valign;
  style.valign = TextVAlign::Top;
  float y = 0.0f;
  for (std::string& line : lines) {
    text = std::move(line);
    list.PushTransform(Affine2::Translation({0.0f, y}));
    UILabel::Draw(list, context);
    list.PopTransform();
    y += style.size * lineSpacing;
  }
  text = std::move(whole);
  style.valign = valign;
}

WrappedLabel& DescriptionLabel(SceneObject& parent, std::string name, const MenusContext& context, Vec2 anchor,
                               Vec2 pivot, Vec2 position, Vec2 size, float fontSize, TextAlign align) {
  SceneObject& object = panel_build::Place(parent, std::move(name), anchor, pivot, position, size);
  auto& label = object.Add<WrappedLabel>();
  label.style.size = fontSize;
  label.style.color = palette::kMist;
  label.style.align = align;
  label.style.valign = TextVAlign::Top;
  ShowDescription(label, context, {});
  return label;
}

void ShowDescription(WrappedLabel& label, const MenusContext& context, std::string term) {
  Localise(label, context, std::move(term), true);
}

}  // namespace qm

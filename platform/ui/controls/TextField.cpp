/*
 * Keeps the field's text as UTF-8 but counts every range in UTF-16 units, converting at each edit.
 * Every edit passes through replaceCharacters, which clamps the range, asks the delegate, splices
 * the bytes, redraws and sends EditingChanged. Starting and ending editing follow the same
 * pattern: the delegate is asked first, then the state changes, the delegate is told and an event
 * goes out. Drawing paints the border, then the text or the placeholder, clipped to a padded area.
 */
#include "platform/ui/controls/TextField.h"

#include "platform/graphics/BitmapContext.h"

namespace ui {

namespace {

// Byte offset in UTF-8 `text` of the given UTF-16 offset (clamped to the end).
size_t byteOffset(const std::string& text, size_t utf16Offset)
{
    size_t units = 0, i = 0;
    while (i < text.size() && units < utf16Offset) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the character's byte count, and a four-byte character is two UTF-16
        // units. In "aé😀", offset 2 maps to byte 3. Offset 3 falls inside the emoji's pair and
        // maps to byte 7, after the whole character.
        size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return std::min(i, text.size());
}

}

// Uses the same lead-byte rule as byteOffset, so "aé😀" (7 bytes) counts 4.
size_t utf16Length(const std::string& text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
}

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

bool TextField::becomeFirstResponder()
{
    // A field that is already editing answers yes without asking the delegate again or sending a
    // second EditingDidBegin.
    if (isFirstResponder())
        return true;
    auto delegate = m_delegate.lock();
    // The delegate is locked once; if it is gone, every step is allowed as if there were none. It
    // is asked before the responder chain changes, so a refusal leaves nothing to undo.
    if (!canBecomeFirstResponder() || (delegate && !delegate->textFieldShouldBeginEditing(*this)))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    // The editing flag, the delegate's notice and the event follow only after Control has accepted
    // the field.
    m_editing = true;
    if (delegate)
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textFieldShouldEndEditing(*this))
        return false;
    Control::resignFirstResponder();
    m_editing = false;
    if (delegate)
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    return true;
}

bool TextField::replaceCharacters(TextRange range, const std::string& replacement)
{
    // Clamps the range to the text before the delegate sees it. With "abc" (length 3), the range
    // {5, 2} becomes {3, 0}, an insertion at the end.
    size_t length = utf16Length(m_text);
    if (range.location > length)
        range.location = length;
    range.length = std::min(range.length, length - range.location);
    if (auto delegate = m_delegate.lock();
        delegate && !delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return false;
    size_t from = byteOffset(m_text, range.location);
    size_t to = byteOffset(m_text, range.location + range.length);
    m_text.replace(from, to - from, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

// Appends by replacing an empty range at the end, so the delegate can veto typing as well.
bool TextField::insertText(const std::string& text) { return replaceCharacters({utf16Length(m_text), 0}, text); }

bool TextField::deleteBackward()
{
    // Empty text deletes nothing, and the delegate is not consulted.
    if (m_text.empty())
        return false;
    size_t start = m_text.size() - 1;   // the last character's first byte
    // Steps back over continuation bytes (10xxxxxx) to the last character's lead byte. In "a😀" (5
    // bytes) it moves from byte 4 to byte 1.
    while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80)
        --start;
    size_t location = utf16Length(m_text.substr(0, start));
    // Removes everything from that character's UTF-16 location to the end. For "a😀" the range is
    // {1, 2}, so both units of the emoji go together.
    return replaceCharacters({location, utf16Length(m_text) - location}, "");
}

bool TextField::clear()
{
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return false;
    setText("");
    // EditingChanged is sent even when the text was already empty.
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

bool TextField::pressReturn()
{
    auto delegate = m_delegate.lock();
    // With no delegate, return is accepted. The field only sends EditingDidEndOnExit and leaves
    // any resigning to the action's targets.
    bool answer = !delegate || delegate->textFieldShouldReturn(*this);
    if (answer)
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    return answer;
}

std::string TextField::displayedText() const
{
    if (!m_secure)
        return m_text;
    std::string bullets;
    // Produces one bullet per UTF-16 unit, so "a😀" shows three.
    for (size_t i = 0; i < utf16Length(m_text); ++i)
        bullets += "\u2022";
    return bullets;
}

void TextField::endTracking(const Touch& touch)
{
    // Only a touch released inside the bounds starts editing.
    if (bounds().contains(touch.locationInView(this)))
        becomeFirstResponder();
}

}

namespace ui {

void TextField::draw(BitmapContext& context, const Rect&)
{
    Rect b = bounds();
    switch (m_borderStyle) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        // Line and Bezel draw the same 1-point stroke in different greys. The half-point inset
        // centres the stroke on pixel rows.
        context.setStrokeColor(m_borderStyle == TextBorderStyle::Line ? Color::white(0.6) : Color::white(0.3));
        context.setLineWidth(1);
        context.strokeRect(b.insetBy(0.5, 0.5));
        break;
    case TextBorderStyle::RoundedRect:
        context.setFillColor(Color::white(1));
        context.setStrokeColor(Color::white(0.8));
        context.setLineWidth(1);
        context.beginPath();
        // RoundedRect fills white, then strokes the same 5-point path in grey on top.
        context.addRoundedRect(b.insetBy(0.5, 0.5), 5);
        context.fillPath();
        context.beginPath();
        context.addRoundedRect(b.insetBy(0.5, 0.5), 5);
        context.strokePath();
        break;
    }
    bool showPlaceholder = m_text.empty();
    // The placeholder shows only while the text is empty. If both are empty, nothing is drawn past
    // the border.
    const std::string& shown = showPlaceholder ? m_placeholder : displayedText();
    if (shown.empty())
        return;
    double height = m_font.lineHeight();
    // The text area is padded 7 points on each side.
    Rect area = b.insetBy(7, 0);
    // Top and Bottom pin the line to an edge, and every other alignment centres it. With bounds 44
    // high and a 20-point line, y is 22 − 10 = 12.
    double y = m_verticalAlignment == ContentVerticalAlignment::Top ? area.y()
        : m_verticalAlignment == ContentVerticalAlignment::Bottom   ? area.maxY() - height
                                                                    : area.midY() - height / 2;
    context.saveState();
    // Clipping keeps long text out of the padding.
    context.clipToRect(area);
    context.drawText(shown, {area.x(), y, area.width(), height}, m_font,
                     showPlaceholder ? m_placeholderColor : m_textColor, m_textAlignment);
    context.restoreState();
}

}

/*
 * Declares a one-line text field control, the delegate that can veto its edits, and the UTF-16
 * ranges those edits use. The field stores UTF-8 text, while TextRange and utf16Length speak in
 * UTF-16 units, so callers count the way the platform's strings do. The delegate is held weakly,
 * and its should-hooks default to yes, so a delegate that overrides nothing allows everything.
 * Every edit, clear and return press goes through the delegate and then sends a control event to
 * targets.
 */
#pragma once
#include "platform/graphics/Font.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

// The delegate's methods take a TextField before the class is defined.
class TextField;

// A stretch of text counted in UTF-16 code units, as the platform's strings count.
struct TextRange {
    // Measured in UTF-16 units; replaceCharacters clamps values past the end of the text.
    size_t location = 0;
    size_t length = 0;
};

// A character of four UTF-8 bytes counts as two units, so "a😀" has length 3.
size_t utf16Length(const std::string& text);

// Each hook receives the field. The should-hooks return true unless overridden, and the did-hooks
// do nothing.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // Asked before the field takes first responder; false keeps it from editing.
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    // Asked before editing ends; false keeps the field first responder.
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Receives the range already clamped to the text. False leaves the text untouched and sends no
    // EditingChanged.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, const std::string& /*replacement*/)
    {
        return true;
    }
    // Asked by clear; false keeps the text.
    virtual bool textFieldShouldClear(TextField&) { return true; }
    // Asked by pressReturn; false suppresses EditingDidEndOnExit.
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class KeyboardType { Default, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad };
enum class AutocorrectionType { Default, No, Yes };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// Drawing centres the line for both Center and Fill.
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// One line of editable text. Typing arrives through `insertText`, `replaceCharacters` and `deleteBackward`
// (from tests and the script driver as from a keyboard); the delegate may refuse each change.
class TextField : public Control {
public:
    explicit TextField(const Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder) { m_placeholder = std::move(placeholder); }
    Color placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(Color color) { m_placeholderColor = color; }
    const Font& font() const { return m_font; }
    void setFont(Font font) { m_font = std::move(font); }
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment) { m_textAlignment = alignment; }
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style) { m_borderStyle = style; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure) { m_secure = secure; }
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    AutocorrectionType autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(AutocorrectionType type) { m_autocorrection = type; }
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode) { m_clearButtonMode = mode; }
    ContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment) { m_verticalAlignment = alignment; }
    // A weak pointer: the field does not keep its delegate alive. Once the delegate is gone, the
    // field acts as if it had none.
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isEditing() const { return m_editing; }
    // A disabled field cannot become first responder, so it cannot begin editing.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Keyboard input at the end of the text; each answers whether the change was made.
    bool insertText(const std::string& text);
    // The range is in UTF-16 units. The answer is false when the delegate refuses.
    bool replaceCharacters(TextRange range, const std::string& replacement);
    bool deleteBackward();
    // The clear button and the return key.
    bool clear();
    // Answers the delegate's verdict. It does not end editing by itself.
    bool pressReturn();

    // The text as drawn: secure entry shows a bullet for each character.
    std::string displayedText() const;
    // Border first, then the text or placeholder clipped to the padded area.
    void draw(BitmapContext& context, const Rect& rect) override;

protected:
    // Touches ending inside the bounds start editing.
    void endTracking(const Touch& touch) override;

private:
    // UTF-8 bytes; edits convert UTF-16 offsets to byte offsets each time.
    std::string m_text;
    std::string m_placeholder;
    Color m_placeholderColor = Color::white(0.7);
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    TextAlignment m_textAlignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    // Changes only what displayedText and drawing show; text() still returns the real characters.
    bool m_secure = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    AutocorrectionType m_autocorrection = AutocorrectionType::Default;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    ContentVerticalAlignment m_verticalAlignment = ContentVerticalAlignment::Center;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    // Set only after the delegate allowed editing and Control accepted first responder; cleared
    // when editing ends.
    bool m_editing = false;
};

}

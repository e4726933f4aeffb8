/*
 * Builds and serves the one row of a value prompt: when the table asks for its cell, an empty
 * content view is filled once with two margin strips, the plain field and, unless secure without a
 * placeholder, the second field. Fields are made by the getters on first access, and every getter
 * call reapplies placeholder colour and autocorrection. This object is each field's delegate, so
 * its filter limits unsecured typing. Set shouldSecure and bgColor before the first cell is built,
 * because fields and strips read them then.
 */
#include "src/Classes/ValuePrompt/ValuePromptFields.h"

#include "platform/ui/views/TableViewCell.h"

std::shared_ptr<ui::TextField> ValuePromptFields::makeField(const Rect& frame, const std::string& placeholder)
{
    auto field = std::make_shared<ui::TextField>(frame);
    field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    field->setFont(Font::named("TradeGothicLTCom-BdCn20", 15));
    // The field only gets a weak reference, so this object must already be owned by a shared_ptr;
    // otherwise weak_from_this is empty and the length filter never runs.
    field->setDelegate(weak_from_this());
    field->setBackgroundColor(Color::white(1));
    field->setSecureTextEntry(m_shouldSecure);
    return field;
}

// On every access: white placeholders over a black prompt, and no autocorrection.
void ValuePromptFields::touchField(ui::TextField& field)
{
    if (m_bgColor == Color::black())
        field.setPlaceholderColor(Color::white(1));
    field.setAutocorrectionType(ui::AutocorrectionType::No);
}

ui::TextField& ValuePromptFields::plainTextField()
{
    if (!m_plainTextField)
        m_plainTextField = makeField({6, 0, 118, 28}, m_titlePlaceholder);
    touchField(*m_plainTextField);
    return *m_plainTextField;
}

ui::TextField& ValuePromptFields::secretTextField()
{
    if (!m_secretTextField)
        m_secretTextField = makeField({142, 0, 118, 28}, m_securePlaceholder);
    touchField(*m_secretTextField);
    return *m_secretTextField;
}

void ValuePromptFields::resignFields()
{
    if (m_plainTextField)
        m_plainTextField->resignFirstResponder();
    if (m_secretTextField)
        m_secretTextField->resignFirstResponder();
}

std::shared_ptr<ui::TableViewCell> ValuePromptFields::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath)
{
    auto cell = table.dequeueReusableCell(cellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, cellIdentifier);
    cell->setBackgroundColor(Color::clear());
    ui::View& content = cell->contentView();
    if (!content.subviews().empty())
        return cell;
    Color strip = m_forLock ? Color::white(1) : m_bgColor.value_or(Color::clear());
    for (Rect frame : {Rect{0, 0, 6, 28}, Rect{136, 0, 6, 28}}) {
        auto margin = std::make_shared<ui::View>(frame);
        margin->setBackgroundColor(strip);
        content.addSubview(margin);
    }
    plainTextField();
    content.addSubview(m_plainTextField);
    // With shouldSecure true and an empty secure placeholder only the plain field is added. In
    // every other case the second field is added too.
    if (!m_shouldSecure || !m_securePlaceholder.empty()) {
        secretTextField();
        content.addSubview(m_secretTextField);
    }
    return cell;
}

bool ValuePromptFields::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement)
{
    if (m_shouldSecure)
        return true;
    // Lengths are counted in UTF-16 units. Example: text of 34, a 1-unit selection replaced by 2
    // units gives 34 + 2 - 1 = 35, which is allowed; 36 is refused.
    return ui::utf16Length(field.text()) + ui::utf16Length(replacement) - range.length <= maximumLength;
}

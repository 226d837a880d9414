/*
 * Builds the generator dialog: a kind chooser and a frame count, a form rebuilt from the chosen
 * generator's parameter list, a problem line and the buttons. Every field edit runs FieldsChanged,
 * which checks the field texts with ResolveParams, turns OK on only without a problem, marks the
 * result stale and restarts a 30 ms single-shot timer. Recompute then runs the generator and emits
 * previewChanged, so a burst of edits costs one run. Result() computes at once while still stale.
 * Choices and SetChoices turn the kind and field texts into percent-encoded key=value pairs joined
 * by ';', and back.
 */
#include "GenerateDialog.h"

#include "editor/HexColorEdit.h"
#include "image/ScreenColors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>

namespace {

// A list of colours as the editor writes colour codes, "$F00,$00F"; a text that is not such a list stays
// as it is.
QString ShownColors(const QString& text) {
    // Every comma-separated part must parse; the first part that does not returns the whole input
    // unchanged, so a partly valid list is never half rewritten.
    QStringList shown;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const int code = Generate::ParseColor(part);
        if (code < 0)
            return text;
        shown << QLatin1Char('$') + Generate::ColorText(code);
    }
    return shown.join(QLatin1Char(','));
}

} // namespace

GenerateDialog::GenerateDialog(int leds, int frames, std::vector<FrameStore::Cell> first,
                               std::vector<FrameStore::Cell> last, QWidget* parent)
    : QDialog(parent), m_leds(leds), m_first(std::move(first)), m_last(std::move(last)) {
    setObjectName(QStringLiteral("Generator"));
    setWindowTitle(tr("Generate"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    KindBox = new QComboBox(this);
    KindBox->setObjectName(QStringLiteral("KindBox"));
    for (const Generate::GeneratorKind& kindInfo : Generate::Generators())
        KindBox->addItem(kindInfo.Title, kindInfo.Kind);
    top->addRow(tr("&Generator:"), KindBox);
    FramesSpin = new QSpinBox(this);
    FramesSpin->setObjectName(QStringLiteral("FramesSpin"));
    FramesSpin->setRange(1, 65535);
    // The incoming count is clamped into the spin box's range, so 0 or a negative count shows as
    // 1.
    FramesSpin->setValue(std::clamp(frames, 1, 65535));
    FramesSpin->setToolTip(tr("Frames to make; they replace the marked frames"));
    top->addRow(tr("&Frames:"), FramesSpin);
    layout->addLayout(top);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setWordWrap(true);
    layout->addWidget(SummaryLabel);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(ProblemLabel);
    layout->addStretch();
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(tr("&Generate"));
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_recompute = new QTimer(this);
    m_recompute->setSingleShot(true);
    m_recompute->setInterval(30);
    connect(m_recompute, &QTimer::timeout, this, &GenerateDialog::Recompute);
    // A new kind rebuilds every field. The dither text is carried over only when the new generator
    // also has a dither field; SetValue returns false otherwise.
    connect(KindBox, &QComboBox::currentIndexChanged, this, [this] {
        const Generate::ParamValues before = FieldTexts();
        BuildFields();
        if (before.contains(QStringLiteral("dither")))
            SetValue(QStringLiteral("dither"), before.value(QStringLiteral("dither")));
        FieldsChanged();
    });
    connect(FramesSpin, &QSpinBox::valueChanged, this, &GenerateDialog::FieldsChanged);
    // The first kind gets its fields, then FieldsChanged checks them and starts the timer for the
    // first preview.
    BuildFields();
    FieldsChanged();
}

QString GenerateDialog::Kind() const {
    return KindBox->currentData().toString();
}

void GenerateDialog::SetKind(const QString& kind) {
    // An unknown kind leaves the selection. A changed index rebuilds the fields through the
    // currentIndexChanged connection.
    const int index = KindBox->findData(kind);
    if (index >= 0)
        KindBox->setCurrentIndex(index);
}

int GenerateDialog::FrameCount() const {
    return FramesSpin->value();
}

void GenerateDialog::SetFrameCount(int frames) {
    FramesSpin->setValue(frames);
}

void GenerateDialog::BuildFields() {
    // Removing a form row deletes its widgets, so m_fields would hold dangling pointers; it is
    // cleared right after.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_fields.clear();
    const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(Kind());
    if (!kindInfo)
        return;
    SummaryLabel->setText(
        kindInfo->Summary.left(1).toUpper() + kindInfo->Summary.mid(1) +
        (kindInfo->UsesEnds ? tr(", from the first to the last marked frame.") : QStringLiteral(".")));
    for (const Generate::ParamInfo& p : kindInfo->Params) {
        if (kindInfo->UsesEnds && (p.Name == QLatin1String("from") || p.Name == QLatin1String("to")))
            continue; // the marked frames give the ends
        QWidget* field = nullptr;
        QWidget* row = nullptr;
        switch (p.Type) {
        case Generate::ParamType::Integer:
            // QSpinBox holds only int values. Integer parameters with a larger maximum use a
            // QDoubleSpinBox with no decimals instead.
            if (p.Max <= INT_MAX) {
                auto* spin = new QSpinBox;
                spin->setRange(int(p.Min), int(p.Max));
                spin->setValue(p.Default.toInt());
                connect(spin, &QSpinBox::valueChanged, this, &GenerateDialog::FieldsChanged);
                field = spin;
            } else {
                auto* spin = new QDoubleSpinBox;
                spin->setDecimals(0);
                spin->setRange(p.Min, p.Max);
                spin->setValue(p.Default.toDouble());
                connect(spin, &QDoubleSpinBox::valueChanged, this, &GenerateDialog::FieldsChanged);
                field = spin;
            }
            break;
        case Generate::ParamType::Number: {
            auto* spin = new QDoubleSpinBox;
            spin->setDecimals(2);
            spin->setRange(p.Min, p.Max);
            // Ranges wider than 50 step by 1, narrower ones by 0.1.
            spin->setSingleStep(p.Max - p.Min > 50 ? 1.0 : 0.1);
            spin->setValue(p.Default.toDouble());
            connect(spin, &QDoubleSpinBox::valueChanged, this, &GenerateDialog::FieldsChanged);
            field = spin;
            break;
        }
        case Generate::ParamType::Color: {
            auto* edit = new HexColorEdit;
            edit->SetValue(Generate::ParseColor(p.Default));
            auto* sample = new QLabel;
            sample->setFixedSize(24, 16);
            sample->setFrameShape(QFrame::Box);
            sample->setAutoFillBackground(true);
            // The swatch shows the edited code in its screen colour and is refreshed on each
            // change before validation runs.
            auto show = [edit, sample] {
                QPalette palette = sample->palette();
                palette.setColor(QPalette::Window, QColor::fromRgb(ScreenRgb(edit->Value())));
                sample->setPalette(palette);
            };
            show();
            connect(edit, &HexColorEdit::changed, this, [this, show] {
                show();
                FieldsChanged();
            });
            row = new QWidget;
            auto* box = new QHBoxLayout(row);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(edit);
            box->addWidget(sample);
            field = edit;
            break;
        }
        case Generate::ParamType::Colors: {
            auto* edit = new QLineEdit(ShownColors(p.Default));
            edit->setPlaceholderText(QStringLiteral("$F00,$0F0,$00F"));
            connect(edit, &QLineEdit::textChanged, this, &GenerateDialog::FieldsChanged);
            field = edit;
            break;
        }
        case Generate::ParamType::Choice: {
            auto* box = new QComboBox;
            box->addItems(p.Choices);
            box->setCurrentText(p.Default);
            connect(box, &QComboBox::currentIndexChanged, this, &GenerateDialog::FieldsChanged);
            field = box;
            break;
        }
        }
        field->setObjectName(QStringLiteral("param_") + p.Name);
        field->setToolTip(p.Help);
        if (p.Name == QLatin1String("seed")) {
            row = new QWidget;
            auto* box = new QHBoxLayout(row);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(field, 1);
            auto* again = new QPushButton(tr("&New"));
            again->setToolTip(tr("Another seed: other random frames"));
            auto* spin = static_cast<QDoubleSpinBox*>(field);
            connect(again, &QPushButton::clicked, spin,
                    [spin] { spin->setValue(double(QRandomGenerator::global()->bounded(1u << 31))); });
            box->addWidget(again);
        }
        // Colour and seed fields sit in a row widget with their swatch or button; the others go in
        // the form alone. m_fields always keeps the editing widget itself.
        m_form->addRow(p.Label + QLatin1Char(':'), row ? row : field);
        m_fields.insert(p.Name, field);
    }
}

// Reads a field by its widget type. HexColorEdit is tested before QLineEdit, so a colour field
// gives its parsed code, not its raw text. Integer parameters in a double spin box print through
// qint64, without decimals or exponent; Number parameters keep up to 10 significant digits.
QString GenerateDialog::FieldText(const Generate::ParamInfo& kindInfo, QWidget* field) const {
    if (auto* spin = qobject_cast<QSpinBox*>(field))
        return QString::number(spin->value());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(field))
        return kindInfo.Type == Generate::ParamType::Integer ? QString::number(qint64(spin->value()))
                                                             : QString::number(spin->value(), 'g', 10);
    if (auto* edit = qobject_cast<HexColorEdit*>(field))
        return Generate::ColorText(edit->Value());
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    if (auto* box = qobject_cast<QComboBox*>(field))
        return box->currentText();
    return {};
}

bool GenerateDialog::SetValue(const QString& name, const QString& text) {
    QWidget* field = m_fields.value(name);
    if (!field)
        return false;
    // Text is converted per widget type; colour lists are rewritten into the editor's $ notation
    // when every part parses.
    if (auto* spin = qobject_cast<QSpinBox*>(field))
        spin->setValue(text.toInt());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(field))
        spin->setValue(text.toDouble());
    else if (auto* edit = qobject_cast<HexColorEdit*>(field))
        edit->SetValue(Generate::ParseColor(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setText(ShownColors(text));
    else if (auto* box = qobject_cast<QComboBox*>(field))
        box->setCurrentText(text);
    return true;
}

// Only parameters of the current kind that have a field are read, so from and to are left out for
// generators that use ends.
Generate::ParamValues GenerateDialog::FieldTexts() const {
    Generate::ParamValues values;
    if (const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(Kind()))
        for (const Generate::ParamInfo& p : kindInfo->Params)
            if (QWidget* field = m_fields.value(p.Name))
                values.insert(p.Name, FieldText(p, field));
    return values;
}

// An empty map means no valid parameters: unknown kind or a problem from ResolveParams. Recompute
// relies on this.
Generate::ParamValues GenerateDialog::Values() const {
    const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(Kind());
    if (!kindInfo)
        return {};
    Generate::ParamValues values = FieldTexts();
    if (!Generate::ResolveParams(*kindInfo, values).isEmpty())
        return {};
    return values;
}

QString GenerateDialog::Choices() const {
    // Percent encoding keeps ';' and '=' inside a value from splitting it, e.g. "a;b" is written
    // as "a%3Bb".
    QStringList parts{QStringLiteral("kind=") + QString::fromLatin1(QUrl::toPercentEncoding(Kind()))};
    const Generate::ParamValues values = FieldTexts();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    return parts.join(QLatin1Char(';'));
}

void GenerateDialog::SetChoices(const QString& text) {
    Generate::ParamValues saved;
    // The key is the text before the first '=' and the value the decoded rest; a later duplicate
    // key replaces an earlier one.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        saved.insert(part.section(QLatin1Char('='), 0, 0).trimmed(),
                     QUrl::fromPercentEncoding(part.section(QLatin1Char('='), 1).toLatin1()));
    const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(saved.value(QStringLiteral("kind")));
    if (!kindInfo)
        return;
    // The kind is set before the values so that its fields already exist when SetValue looks them
    // up.
    SetKind(kindInfo->Kind);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        // Each value on its own, as the tool would take it: one the generator does not take is passed over.
        Generate::ParamValues one{{it.key(), it.value()}};
        if (m_fields.contains(it.key()) && Generate::ResolveParams(*kindInfo, one).isEmpty())
            SetValue(it.key(), one.value(it.key()));
    }
}

void GenerateDialog::FieldsChanged() {
    // The result goes stale on every edit, even an invalid one; with an unknown kind the problem
    // stays empty.
    m_stale = true;
    m_problem.clear();
    if (const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(Kind())) {
        Generate::ParamValues values = FieldTexts();
        m_problem = Generate::ResolveParams(*kindInfo, values);
    }
    ProblemLabel->setText(m_problem);
    ProblemLabel->setVisible(!m_problem.isEmpty());
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(m_problem.isEmpty());
    m_recompute->start();
}

const FrameStore& GenerateDialog::Result() {
    // A caller that needs the frames before the timer fires gets them computed now.
    if (m_stale)
        Recompute();
    return m_result;
}

void GenerateDialog::Recompute() {
    // The pending timeout is stopped, so a forced run is not followed by another.
    m_recompute->stop();
    if (!m_stale)
        return;
    // The stale flag is cleared before validation, so invalid fields are not retried until the
    // next edit, and m_result keeps the last valid frames.
    m_stale = false;
    const Generate::GeneratorKind* kindInfo = Generate::FindGenerator(Kind());
    const Generate::ParamValues values = Values();
    if (!kindInfo || values.isEmpty())
        return; // the last valid frames stay; OK is off
    m_result = Generate::Run(*kindInfo, values, m_leds, FrameCount(), &m_first, &m_last);
    emit previewChanged();
}

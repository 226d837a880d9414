#pragma once

#include "generate/Generators.h"
#include "model/FrameStore.h"

#include <QDialog>
#include <QMap>

#include <vector>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class QTimer;

// "Generate": picks a generator and its parameters, and computes its frames for the marked frames of
// an editor while the parameters change, so the editor can show them on its grid as a live preview.
// The fields are built from the generators' parameter descriptions, the ones kelvorn_tool generate
// takes, and Result() holds exactly the cells the tool writes for Values().
//
// Tween fades between the cells of the first and the last marked frame given here. The dithering chosen
// stays when another generator is picked.
class GenerateDialog : public QDialog {
    Q_OBJECT
public:
    // `leds` LEDs and `frames` frames to make (the marked frames); `first` and `last` are the cells of
    // the first and last marked frame.
    GenerateDialog(int leds, int frames, std::vector<FrameStore::Cell> first,
                   std::vector<FrameStore::Cell> last, QWidget* parent = nullptr);

    QString Kind() const;
    void SetKind(const QString& kind);
    // Sets a parameter field from its text form (as the tool's option takes it); false when the
    // current generator has no such parameter.
    bool SetValue(const QString& name, const QString& text);
    // The parameters as the fields hold them, completed with the defaults; empty when a field holds
    // something the generator does not take (Problem() then says what).
    Generate::ParamValues Values() const;
    QString Problem() const { return m_problem; }
    // The generator and every field as text ("kind=chase;color=F80;length=5;...;dither=none", values
    // percent-encoded), for the application settings; SetChoices takes it back. Values the generator
    // does not take (an edited settings file) and an unknown generator are passed over.
    QString Choices() const;
    void SetChoices(const QString& text);
    int FrameCount() const;
    void SetFrameCount(int frames);

    // The frames for the current fields (computed at once when the fields changed since).
    const FrameStore& Result();

    QComboBox* KindBox = nullptr;
    QSpinBox* FramesSpin = nullptr;
    QLabel* SummaryLabel = nullptr;
    QLabel* ProblemLabel = nullptr;
    QDialogButtonBox* Buttons = nullptr;
    // The field of a parameter of the current generator, by name.
    QWidget* Field(const QString& name) const { return m_fields.value(name); }

signals:
    // Result() changed; the preview shows it.
    void previewChanged();

private:
    void BuildFields();
    void FieldsChanged();
    void Recompute();
    QString FieldText(const Generate::ParamInfo& kindInfo, QWidget* field) const;
    // Every field of the current generator as text, unchecked.
    Generate::ParamValues FieldTexts() const;

    int m_leds;
    std::vector<FrameStore::Cell> m_first;
    std::vector<FrameStore::Cell> m_last;
    QFormLayout* m_form = nullptr;
    QMap<QString, QWidget*> m_fields;
    QList<QWidget*> m_rows; // widgets of the parameter rows, deleted when the generator changes
    QTimer* m_recompute = nullptr;
    FrameStore m_result{0, 1};
    bool m_stale = true;
    QString m_problem;
};

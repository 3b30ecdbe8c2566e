/*
 * Builds forms from the program's resources with a QUiLoader that also knows the program's own
 * control classes. createWidget is called for every control named in a form: names it recognises
 * are created here, and the rest go to Qt's standard factory. load_form opens the resource, runs
 * the loader and reports either failure as an internal consistency failure.
 */
#include "common/form_loader.h"

#include "common/controls/canvas.h"
#include "common/controls/clickable_label.h"
#include "common/controls/colour_picker.h"
#include "common/controls/part_status_bar.h"
#include "common/controls/row_list_view.h"

#include <QFile>
#include <QUiLoader>

namespace common {
namespace {

// Creates the program's own control kinds; the standard ones come from Qt.
class FormLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& class_name, QWidget* parent,
                          const QString& name) override {
        // Own classes are tried first, so they take precedence over any Qt class of the same name.
        QWidget* widget = create_own(class_name, parent);
        if (widget == nullptr)
            return QUiLoader::createWidget(class_name, parent, name);
        // Controls made here must get the form's object name themselves, because find_control
        // looks them up by it.
        widget->setObjectName(name);
        return widget;
    }

private:
    static QWidget* create_own(const QString& class_name, QWidget* parent) {
        // The names include the namespace, as the form's class attribute writes them.
        if (class_name == "common::Canvas")
            return new Canvas(parent);
        if (class_name == "common::ColourPicker")
            return new ColourPicker(parent);
        if (class_name == "common::TransparentLabel")
            return new TransparentLabel(parent);
        if (class_name == "common::PictureBox")
            return new PictureBox(parent);
        if (class_name == "common::HyperlinkLabel")
            return new HyperlinkLabel(parent);
        if (class_name == "common::PartStatusBar")
            return new PartStatusBar(parent);
        if (class_name == "common::RowListView")
            return new RowListView(parent);
        return nullptr;
    }
};

} // namespace

QWidget* load_form(const QString& name, QWidget* parent) {
    QFile file(":/forms/" + name + ".ui");
    if (!file.open(QIODevice::ReadOnly))
        platform::internal_failure(platform::kMissingControl,
                                   "找不到窗口定义 " + name.toStdString());
    FormLoader loader;
    QWidget* form = loader.load(&file, parent);
    // A null form means the file opened but the loader could not build it, so its error text is
    // added.
    if (form == nullptr)
        platform::internal_failure(platform::kMissingControl,
                                   "窗口定义无法读取 " + name.toStdString() + ": " +
                                       loader.errorString().toStdString());
    return form;
}

} // namespace common

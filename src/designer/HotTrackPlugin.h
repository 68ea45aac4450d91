// Qt Designer plugin: the hot-track button and panel on the widget box's "EXTRA" page, so that
// window layouts can place them and set their properties.
#pragma once
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <functional>

namespace rq {

// One control of the collection; the factory makes the widget Designer places.
class HotTrackWidget : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    struct Description {
        QString className;    // with its namespace, as generated code names it
        QString includeFile;  // relative to src/
        QString objectName;   // of a newly placed control
        QString toolTip;
        bool container = false;
        std::function<QWidget*(QWidget*)> create;
    };
    HotTrackWidget(Description d, QObject* parent) : QObject(parent), d_(std::move(d)) {}

    QString name() const override { return d_.className; }
    QString group() const override;
    QString toolTip() const override { return d_.toolTip; }
    QString whatsThis() const override { return d_.toolTip; }
    QString includeFile() const override { return d_.includeFile; }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return d_.container; }
    QWidget* createWidget(QWidget* parent) override { return d_.create(parent); }
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface*) override { initialized_ = true; }
    QString domXml() const override;

private:
    Description d_;
    bool initialized_ = false;
};

class HotTrackPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit HotTrackPlugin(QObject* parent = nullptr);
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

private:
    QList<QDesignerCustomWidgetInterface*> widgets_;
};

}  // namespace rq

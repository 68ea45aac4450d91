// The Designer plugin of the hot-track controls, loaded from its built file as Qt Designer loads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QMetaProperty>
#include <QPalette>
#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>
#include "support/HoverEvents.h"

namespace {

using rq::test::enter;
using rq::test::leave;

// Finds a widget by its own name() and not by its place in the list, so the order in which the
// plugin offers its widgets does not matter. A name that is not offered gives null.
QDesignerCustomWidgetInterface* offered(QDesignerCustomWidgetCollectionInterface* collection, const QString& name)
{
    for (QDesignerCustomWidgetInterface* w : collection->customWidgets())
        if (w->name() == name)
            return w;
    return nullptr;
}

// gtest builds a new fixture for each test, but the loader in SetUp is static, so they share one
// loaded plugin. A skip or a fatal failure in SetUp keeps the test body from running, which is why
// the bodies use collection without a null check.
struct DesignerPlugin : ::testing::Test {
    QDesignerCustomWidgetCollectionInterface* collection = nullptr;
    void SetUp() override
    {
#ifndef RQ_DESIGNER_PLUGIN
        GTEST_SKIP() << "the Designer plugin is not built (Qt6 Designer not found)";
#else
        // The loader stays loaded to the end of the process: the widgets' code lives in the plugin.
        static QPluginLoader loader(QStringLiteral(RQ_DESIGNER_PLUGIN));
        // instance() loads the library when needed and returns its root object. It is null when
        // loading fails, and errorString() then holds the reason.
        QObject* instance = loader.instance();
        ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
        collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance);
        ASSERT_NE(collection, nullptr);
#endif
    }
};

}  // namespace

// Checks the set of names first, then each widget's description and the object it really creates.
TEST_F(DesignerPlugin, OffersBothControlsOnTheExtraPage)
{
    struct Case {
        const char* name;
        const char* include;
        bool container;
    };
    const Case cases[] = {
        {"rq::TXBitBtn", "main/XBitBtn.h", false},
        {"rq::TXPanel", "main/XPanel.h", true},
    };
    QStringList names;
    for (QDesignerCustomWidgetInterface* w : collection->customWidgets())
        names << w->name();
    // Sorting makes the comparison independent of the plugin's order, while a missing, extra or
    // repeated name still fails.
    names.sort();
    EXPECT_EQ(names, QStringList({"rq::TXBitBtn", "rq::TXPanel"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDesignerCustomWidgetInterface* w = offered(collection, c.name);
        // The lines below dereference w, so a missing widget has to end the test here.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->group(), QStringLiteral("EXTRA"));
        EXPECT_EQ(w->includeFile(), QString::fromLatin1(c.include));
        EXPECT_EQ(w->isContainer(), c.container);
        // Designer places what domXml names; generated code news the class name.
        EXPECT_TRUE(w->domXml().contains(QStringLiteral("class=\"%1\"").arg(c.name)));
        // Created without a parent, the widget belongs to the unique_ptr and is gone before the
        // next case.
        std::unique_ptr<QWidget> made(w->createWidget(nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->metaObject()->className(), c.name);
    }
}

TEST_F(DesignerPlugin, PropertiesHaveTheirDefaultsAndAreWritable)
{
    struct Case {
        const char* widget;
        const char* property;
        // An invalid QVariant means that no default is expected.
        QVariant initial;
        QVariant written;
    };
    const Case cases[] = {
        {"rq::TXBitBtn", "HotTrack", true, false},
        {"rq::TXBitBtn", "HotFontColour", QColor(0, 0, 128), QColor(Qt::red)},
        {"rq::TXBitBtn", "HotFont", QVariant(), QFont(QStringLiteral("Serif"), 17)},
        {"rq::TXPanel", "HotTrack", false, true},
        {"rq::TXPanel", "HotBackground", QColor(0, 0, 128), QColor(Qt::red)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + " " + c.property);
        QDesignerCustomWidgetInterface* w = offered(collection, c.widget);
        ASSERT_NE(w, nullptr);
        std::unique_ptr<QWidget> made(w->createWidget(nullptr));
        // The index proves that the class declares the property. Reading a value back would not be
        // enough, because setProperty turns an unknown name into a dynamic property that reads
        // back as well.
        const int index = made->metaObject()->indexOfProperty(c.property);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(made->metaObject()->property(index).isDesignable());
        if (c.initial.isValid()) {
            EXPECT_EQ(made->property(c.property), c.initial);
        }
        // setProperty returns true only for a declared property that took the value.
        EXPECT_TRUE(made->setProperty(c.property, c.written));
        EXPECT_EQ(made->property(c.property), c.written);
    }
}

TEST_F(DesignerPlugin, HotTrackSetAsAPropertyDecidesTheSwap)
{
    const QColor own(Qt::gray);
    struct Case {
        const char* widget;
        bool hotTrack;
        QPalette::ColorRole role;  // the button's text colour, the panel's background
        QColor inside;
    };
    const Case cases[] = {
        {"rq::TXBitBtn", true, QPalette::ButtonText, QColor(Qt::red)},
        {"rq::TXBitBtn", false, QPalette::ButtonText, own},
        {"rq::TXPanel", true, QPalette::Window, QColor(Qt::red)},
        {"rq::TXPanel", false, QPalette::Window, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + (c.hotTrack ? " hot" : " not hot"));
        std::unique_ptr<QWidget> made(offered(collection, c.widget)->createWidget(nullptr));
        QPalette p = made->palette();
        // The starting colour is fixed before the mouse enters, so the colour to be restored is
        // known: gray, which differs from the red of the hot rows.
        p.setColor(c.role, own);
        made->setPalette(p);
        made->setProperty("HotTrack", c.hotTrack);
        // Both hot colours are set on either widget without a branch. A name the class does not
        // declare just becomes a dynamic property, so the result is not checked.
        made->setProperty("HotFontColour", QColor(Qt::red));
        made->setProperty("HotBackground", QColor(Qt::red));
        enter(*made);
        EXPECT_EQ(made->palette().color(c.role), c.inside);
        leave(*made);
        EXPECT_EQ(made->palette().color(c.role), own);
    }
}

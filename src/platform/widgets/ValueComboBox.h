// An editable combo box that can also be a plain edit field ("simple": no drop-down button and no
// list shown). Typed text is never added to the list.
#pragma once
#include <QComboBox>

namespace rq {

class ValueComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool simple READ isSimple WRITE setSimple)
public:
    explicit ValueComboBox(QWidget* parent = nullptr);

    bool isSimple() const { return simple_; }
    void setSimple(bool simple);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeEditor();
    bool simple_ = false;
};

} // namespace rq

// Linked to CorvaneEvent: the library loads, registers its types and builds
// its table, then the program returns.
#include <CorvaneEvent>

int main()
{
    return CorvaneEvent::alarmEvent == QEvent::None ? 1 : 0;
}

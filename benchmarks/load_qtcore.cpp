// Linked to QtCore only: the baseline of the load measurement.
#include <QtGlobal>

int main()
{
    return qVersion() ? 0 : 1;
}

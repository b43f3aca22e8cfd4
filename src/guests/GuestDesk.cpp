#include "guests/GuestDesk.h"

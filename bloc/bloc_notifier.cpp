#include "bloc/bloc_notifier.h"

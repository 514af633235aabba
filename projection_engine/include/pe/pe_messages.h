/* Message numbers of the engine, one named constant per message of the "en"
 * table. The enum is generated from tools/data/messages_en.txt
 * (tools/gen_messages.py); this header keeps the name includers use. */
#ifndef PE_MESSAGES_H
#define PE_MESSAGES_H

#include "pe/pe_messages_generated.h"

#endif

// The rating list Vantorix.Txt: every record with a Yes or No vote, best first.
#pragma once

namespace Vantorix {

// Option 4: rates every record and sorts the list.
void Resort();

// Option 5: shows the list Page_Length lines a page (0: no paging), building it
// first when it does not exist.
void List_By_Rating(int Page_Length);

}  // namespace Vantorix

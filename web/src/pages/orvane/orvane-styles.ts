// The page's one style sheet, joined in this order: where two rules of equal weight set the same
// property the later one wins, and several looks (the text-control base rule over the filter
// fields, the root's hover over tab buttons) depend on it.
import "./components/item-inspection.css";
import "./components/listing-queue.css";
import "./orvane.css";
import "./components/inventory-selection.css";

import { t } from "@/i18n";
import type { LedgerDocument } from "../../lib/ledger/types";
import { currencyLabel } from "../../lib/workspace/currency-label";
import { groupedQuantity } from "../../lib/workspace/workspace";

/** The inventory's currency balances above zero; nothing while there is none. */
export function CurrencyBalances({ ledger }: { ledger: LedgerDocument | undefined }) {
  const balances = ledger?.inventory.currency.filter((balance) => balance.quantity > 0) ?? [];
  if (balances.length === 0) return null;
  return (
    <section className="ov-balances" aria-label={t("orvane:currency")}>
      <h3>{t("orvane:currency")}</h3>
      <div>
        {balances.map((balance) => (
          <div key={`${balance.sourceId}\u0000${balance.code}`}>
            <span>
              <bdi>{currencyLabel(balance.code)}</bdi>
            </span>
            <strong>{groupedQuantity(balance.quantity)}</strong>
          </div>
        ))}
      </div>
    </section>
  );
}

import { invoke } from './host';
import type { Label } from './views';

/** The label of whatever has no label of its own. It can be neither deleted nor moved. */
export const defaultLabelId = 0;

export interface LabelLook {
  Color: string;
  Tint: boolean;
}

/** The looks that this device keeps to itself, by label id. */
export type OwnLabels = Record<number, Partial<LabelLook> | undefined>;

export const labelCommands = {
  addLabel: (name: string) => invoke<Label[]>('add_label', { name }),
  setLabel: (id: number, name: string, color: string, tint: boolean) =>
    invoke<Label[]>('set_label', { id, name, color, tint }),
  deleteLabel: (id: number) => invoke<Label[]>('delete_label', { id }),
  orderLabels: (ids: number[]) => invoke<Label[]>('order_labels', { ids }),
  /** A null value gives up this device's own. */
  setOwnLabel: <Part extends keyof LabelLook>(
    id: number,
    part: Part,
    value: LabelLook[Part] | null,
  ) =>
    invoke<OwnLabels>('set_own_label', {
      id,
      part,
      color: part === 'Color' ? value : null,
      tint: part === 'Tint' ? value : null,
    }),
};
